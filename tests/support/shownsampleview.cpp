/*
 * Shows a sample view, waits until the window system exposes it, then handles the pending events
 * before handing it over.
 */
#include "tests/support/shownsampleview.h"

#include <QCoreApplication>
#include <QTest>

std::unique_ptr<SampleView> shownView(const QString &fontPath, const QString &text,
                                      const QSize &size)
{
    auto view = std::make_unique<SampleView>();
    view->resize(size);
    view->setFontPath(fontPath);
    view->setPlainText(text);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    QCoreApplication::processEvents();
    return view;
}
