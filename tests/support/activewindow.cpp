/*
 * Waits twice, first for exposure and then for activation, since the window system grants both
 * only as events run.
 */
#include "tests/support/activewindow.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

bool showActive(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; });
}
