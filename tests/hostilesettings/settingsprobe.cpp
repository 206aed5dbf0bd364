#include "mainwindow/mainwindow.h"
#include "mainwindow/viewerstart.h"
#include "sampleview/sampleview.h"
#include "tests/support/formchild.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRect>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

// Closes the window once the sample view has been painted for the first time, and tells how
// long that paint took (from the paint event until the events queued behind it run).
class FirstPaint : public QObject
{
public:
    // Owned by the window.
    explicit FirstPaint(MainWindow *window) : QObject(window), window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            paintTimer.start();
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return QObject::eventFilter(watched, event);
    }

    QElapsedTimer shownTimer;

private:
    void report()
    {
        const qint64 paintMs = paintTimer.elapsed();
        const qint64 shownMs = shownTimer.elapsed();
        const QRect frame = window->frameGeometry();
        bool onScreen = false;
        for (const QScreen *screen : QGuiApplication::screens())
            onScreen = onScreen || screen->availableGeometry().intersects(frame);
        QTextStream out(stdout);
        out << "sample text length: " << formChild<QLineEdit>(window, "sampleText")->text().size()
            << '\n'
            << "first paint: " << paintMs << " ms; show to painted: " << shownMs << " ms\n"
            << "window: " << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
            << frame.height() << (onScreen ? " on a screen" : " on no screen") << '\n';
        out.flush();
        window->close();
    }

    MainWindow *window;
    QElapsedTimer paintTimer;
    bool painted = false;
};

} // namespace

// Starts as the real program does, with whatever the settings stores hold, then closes the window
// as soon as the sample has been drawn, which writes the window settings back.
int main(int argc, char **argv)
{
    return ViewerStart::run(argc, argv, [](MainWindow &window) {
        auto *firstPaint = new FirstPaint(&window);
        formChild<SampleView>(&window, "textEdit")->viewport()->installEventFilter(firstPaint);
        firstPaint->shownTimer.start();
    });
}
