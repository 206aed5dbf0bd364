/*
 * Tests the About dialog as it appears over a real MainWindow: its texts, fixed size, banner,
 * colours and clean removal. The dialog runs a modal loop that blocks whoever opens it, so
 * runAbout() inspects it from a timer inside that loop and then closes it. seeAbout() builds on
 * this and copies what it finds into a Seen, which the tests check once the dialog has closed. The
 * tests share the application object and its settings, which init() clears before each one.
 */
#include "about/about.h"
#include "core/application/applicationidentity.h"
#include "core/application/product.h"
#include "core/application/version.h"
#include "mainwindow/mainwindow.h"
#include "tests/support/formchild.h"
#include "tests/support/imagecompare.h"
#include "tests/support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>

namespace {

// What the user saw of one About dialog while it ran.
struct Seen
{
    QString versionAtShow;
    QString version;
    QString feedback;
    QString title;
    bool modal = false;
    bool readOnly = false;
    // True when the text was still the same after the key presses, not when it had changed.
    bool feedbackAfterTyping = false;
    // Starts as true, the opposite of what the test expects, so that a dialog that was never
    // inspected cannot pass. The flags above start as false for the same reason.
    bool sizeGrip = true;
    QSize size;
    QSize sizeAfterResize;
    QSize minimumSize;
    QSize maximumSize;
    QImage icon;
    QImage banner;
    QRect versionRect;
    QRect bannerRect;
    QImage grab;
    // Turns null by itself when the dialog is destroyed, which is how a test learns that closing
    // it also deleted it.
    QPointer<About> dialog;
};

// Records the version label's text at the moment an About dialog is first shown: the text that
// the user sees first.
class ShowWatcher : public QObject
{
public:
    // One entry for each time an About dialog is shown, so comparing it with a list of one also
    // proves that there was a single showing.
    QStringList versionsAtShow;

protected:
    // Installed on the application object, it sees events before the widgets they are meant for.
    // The base class returns false, so each event still reaches its target.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<About *>(watched))
                versionsAtShow << formChild<QLabel>(dialog, "versionTitle")->text();
        }
        return QObject::eventFilter(watched, event);
    }
};

// Opens the dialog (by default through MainWindow::about()), inspects it once its modal loop
// runs, then closes it.
void runAbout(MainWindow &window, const std::function<void(About *)> &inspect,
              const std::function<void()> &open = {})
{
    // A child of the window, so it is destroyed with the window at the latest.
    auto *poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, inspect] {
        auto *dialog = qobject_cast<About *>(QApplication::activeModalWidget());
        // The first timeouts may come before the dialog is up; the timer keeps firing until it is.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the inspection, so that events handled during it cannot start a second
        // one.
        poll->stop();
        inspect(dialog);
        // Ends the modal loop, which lets the blocked call that opened the dialog return.
        dialog->close();
    });
    // Must run before the dialog opens, because the calls below do not return until it is closed.
    poll->start(0);
    if (open)
        open();
    else
        window.about();
    // If no dialog appeared the timer is still active here. Deleting it keeps inspect, which may
    // refer to the caller's local variables, from being called after this function returns.
    delete poll;
}

// The order of the steps matters: the text is read before the typing that might change it, and the
// size before the resize.
Seen seeAbout(MainWindow &window)
{
    Seen seen;
    runAbout(window, [&seen](About *dialog) {
        const QLabel *versionTitle = formChild<QLabel>(dialog, "versionTitle");
        QTextEdit *textEdit = formChild<QTextEdit>(dialog, "textEdit");
        const QLabel *quib = formChild<QLabel>(dialog, "quib");
        seen.dialog = dialog;
        seen.version = versionTitle->text();
        seen.feedback = textEdit->toPlainText();
        seen.title = dialog->windowTitle();
        seen.modal = dialog->isModal();
        seen.readOnly = textEdit->isReadOnly();
        textEdit->setFocus();
        textEdit->moveCursor(QTextCursor::End);
        QTest::keyClicks(textEdit, QStringLiteral("typed"));
        // In an editable field the keys would leave "type" behind the original text, so both
        // insertion and deletion are tried and cannot cancel each other out.
        QTest::keyClick(textEdit, Qt::Key_Backspace);
        seen.feedbackAfterTyping = textEdit->toPlainText() == seen.feedback;
        seen.sizeGrip = dialog->isSizeGripEnabled();
        seen.size = dialog->size();
        seen.minimumSize = dialog->minimumSize();
        seen.maximumSize = dialog->maximumSize();
        // Larger than the dialog's expected 444 by 344 in both directions, so a dialog that can
        // grow would show it in sizeAfterResize.
        dialog->resize(600, 500);
        seen.sizeAfterResize = dialog->size();
        seen.icon = premultipliedOf(dialog->windowIcon().pixmap(QSize(32, 32)).toImage());
        seen.banner = premultipliedOf(quib->pixmap().toImage());
        seen.versionRect = versionTitle->geometry();
        seen.bannerRect = quib->geometry();
        // Renders the dialog with its child widgets, so the banner is drawn over the version label
        // as on the screen.
        seen.grab = premultipliedOf(dialog->grab().toImage());
    });
    return seen;
}

} // namespace

class AboutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void showsVersionAndFeedback();
    void cannotBeResized();
    void versionShowsThroughBanner();
    void openingTwiceShowsTheSameAndLeavesNothing();
    void helpMenuOpensIt();
    void darkDesktopKeepsTheWindowsColours();
};

// Runs once before the tests. The identity has to be set first because the default QSettings
// constructor in init() finds its storage by the organisation and application names.
void AboutTest::initTestCase()
{
    setApplicationIdentity();
}

// Runs before each test, so settings saved by one window do not affect the next.
void AboutTest::init()
{
    QSettings().clear();
}

void AboutTest::showsVersionAndFeedback()
{
    ShowWatcher watcher;
    // Installed before the dialog exists, since its first show event is the one that counts.
    qApp->installEventFilter(&watcher);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const Seen seen = seeAbout(window);
    // Removed before the checks, because a failing check returns from the test at once.
    qApp->removeEventFilter(&watcher);

    QVERIFY(seen.modal);
    QCOMPARE(seen.title, QStringLiteral("About"));
    QCOMPARE(seen.version, QStringLiteral("Version: ") + productVersion);
    // The form's own version is replaced before the dialog ever shows.
    QCOMPARE(watcher.versionsAtShow, QStringList{QStringLiteral("Version: ") + productVersion});
    QCOMPARE(seen.feedback,
             QStringLiteral("Any comments, feedbacks are welcome!\n\nPlease visit us at ") +
                 productWebAddress);
    QVERIFY(productWebAddress.startsWith(QLatin1String("https://")) ||
            productWebAddress.startsWith(QLatin1String("http://")));
    // The domain holds the whole web address, scheme included, and not just a host name.
    QCOMPARE(QCoreApplication::organizationDomain(), productWebAddress);
    // Wayland compositors match the window to its desktop entry by this name.
    QCOMPARE(QGuiApplication::desktopFileName(), productId);
    QCOMPARE(QCoreApplication::applicationVersion(), productVersion);
    QVERIFY(seen.readOnly);
    QVERIFY2(seen.feedbackAfterTyping, "typing changed the feedback text");

    const QImage logo = premultipliedOf(QImage(QStringLiteral(":/images/mac/logo32.png")));
    QVERIFY(!logo.isNull());
    QCOMPARE(seen.icon, logo);
}

void AboutTest::cannotBeResized()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const Seen seen = seeAbout(window);

    QCOMPARE(seen.size, QSize(444, 344));
    // Equal minimum and maximum sizes are what fix the size: the request for 600 by 500 in
    // seeAbout() is cut back to 444 by 344.
    QCOMPARE(seen.minimumSize, seen.size);
    QCOMPARE(seen.maximumSize, seen.size);
    QCOMPARE(seen.sizeAfterResize, seen.size);
    QVERIFY(!seen.sizeGrip);
}

// The banner lies above the version label; it must be clear where the label is, or the user
// sees no version at all.
void AboutTest::versionShowsThroughBanner()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const Seen seen = seeAbout(window);

    QCOMPARE(seen.banner, premultipliedOf(QImage(QStringLiteral(":/images/win/quiblogo.png"))));
    QVERIFY(seen.bannerRect.contains(seen.versionRect));
    // Moves the label's rectangle into the banner's own pixels. With the banner at (10, 10) and
    // the label at (30, 50), the label would begin at banner pixel (20, 40). The intersection
    // keeps the loop inside the image.
    const QRect underLabel =
        seen.versionRect.translated(-seen.bannerRect.topLeft()).intersected(seen.banner.rect());
    // An empty rectangle would leave the loop nothing to count, and the test would pass without
    // having looked at a pixel.
    QVERIFY(!underLabel.isEmpty());
    int opaque = 0;
    for (int y = underLabel.top(); y <= underLabel.bottom(); ++y) {
        for (int x = underLabel.left(); x <= underLabel.right(); ++x) {
            // Even a faint pixel counts, since the banner has to be fully transparent here.
            if (qAlpha(seen.banner.pixel(x, y)) != 0)
                ++opaque;
        }
    }
    QCOMPARE(opaque, 0);

    // And the text does reach the screen: dark pixels of the label's text in its rectangle.
    int dark = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops.
    for (int y = seen.versionRect.top(); y <= seen.versionRect.bottom(); ++y) {
        for (int x = seen.versionRect.left(); x <= seen.versionRect.right(); ++x) {
            if (qGray(seen.grab.pixel(x, y)) < 100)
                ++dark;
        }
    }
    QVERIFY2(dark > 20, "no version text visible through the banner");
}

void AboutTest::openingTwiceShowsTheSameAndLeavesNothing()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const Seen first = seeAbout(window);
    // The dialog must be gone as soon as the call that opened it has returned, before a second one
    // is opened.
    QVERIFY(first.dialog.isNull());
    const Seen second = seeAbout(window);
    QVERIFY(second.dialog.isNull());

    QCOMPARE(second.version, first.version);
    QCOMPARE(second.feedback, first.feedback);
    QCOMPARE(second.size, first.size);
    // Looks for dialogs left behind in two places: among the window's children, and among the
    // top-level widgets, where one without a parent would be found.
    QVERIFY(window.findChildren<About *>().isEmpty());
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<About *>(widget));
    QVERIFY(!QApplication::activeModalWidget());
}

void AboutTest::helpMenuOpensIt()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QString version;
    // Opens the dialog through the menu action. trigger() blocks in the modal loop just as about()
    // does, so the same polling works.
    runAbout(
        window,
        [&version](About *dialog) { version = formChild<QLabel>(dialog, "versionTitle")->text(); },
        [&window] { formChild<QAction>(&window, "action_About")->trigger(); });
    QCOMPARE(version, QStringLiteral("Version: ") + productVersion);
}

// On a dark desktop the main window keeps its own light colours; the About dialog must show the
// same, or the banner's dark version text sits on a dark background.
void AboutTest::darkDesktopKeepsTheWindowsColours()
{
    const QPalette desktop = QApplication::palette();
    QPalette night;
    // Grey levels 30 and 220 lie on the wrong side of the limits checked at the end: a background
    // of 30 fails the test for more than 200, and text of 220 is not counted as darker than 100.
    const QColor black(30, 30, 30), pale(220, 220, 220);
    for (const QPalette::ColorRole role :
         {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        night.setColor(role, black);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        night.setColor(role, pale);
    // Set before the window is created, so that the window and its dialog both start under the
    // dark palette.
    QApplication::setPalette(night);

    // Declared outside the block because the pixel checks come after the window has been
    // destroyed.
    QPalette seen;
    QImage grab;
    QRect versionRect;
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        runAbout(window, [&](About *dialog) {
            seen = formChild<QTextEdit>(dialog, "textEdit")->palette();
            versionRect = formChild<QLabel>(dialog, "versionTitle")->geometry();
            grab = premultipliedOf(dialog->grab().toImage());
        });
        // Restored before the comparisons: a failing one returns from the test, and the dark
        // palette would otherwise stay with the application.
        QApplication::setPalette(desktop);
        for (const QPalette::ColorRole role :
             {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text})
            QCOMPARE(seen.color(QPalette::Active, role),
                     window.palette().color(QPalette::Active, role));
    }

    // As the user sees it: a light background beside the text area, dark text in the version.
    QVERIFY(qGray(grab.pixel(grab.width() - 4, grab.height() / 2)) > 200);
    int dark = 0;
    for (int y = versionRect.top(); y <= versionRect.bottom(); ++y) {
        for (int x = versionRect.left(); x <= versionRect.right(); ++x) {
            if (qGray(grab.pixel(x, y)) < 100)
                ++dark;
        }
    }
    QVERIFY2(dark > 20, "no dark version text on the banner");
}

// The test class is defined in this source file, so moc's output for it has to be included after
// the definition.
QUIBRON_TEST_MAIN(AboutTest)
#include "tst_about.moc"
