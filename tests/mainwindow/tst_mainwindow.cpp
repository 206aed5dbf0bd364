/*
 * Checks the main window as a user or a screen reader meets it: its size limits, keyboard focus,
 * icons, Quit and accessible names, along with the images built into the program. Two temporary
 * folders are filled with fonts once and shared by the tests, while init() resets the settings
 * before each run so that a new window lists the chosen folder. The window must therefore be
 * created after init() and after any setting the test adds. Child widgets are looked up by object
 * name, and icons are compared pixel by pixel with the image files they should come from.
 */
#include "core/application/applicationidentity.h"
#include "core/application/product.h"
#include "fontlist/fontlistwidget.h"
#include "images/imagedir.h"
#include "mainwindow/mainwindow.h"
#include "sampleview/sampleview.h"
#include "tests/support/formchild.h"
#include "tests/support/activewindow.h"
#include "tests/support/fixtures.h"
#include "tests/support/imagecompare.h"
#include "tests/support/testhome.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QResource>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// A pixmap may keep its colours multiplied by alpha, unlike a PNG file, so both sides of a
// comparison go through premultipliedOf() before they are compared.
QImage imageOf(const QIcon &icon)
{
    return premultipliedOf(icon.pixmap(QSize(32, 32)).toImage());
}

// The mean colour of the pixels that are at least half opaque, read from the image as stored:
// straight alpha, as the PNG files keep it.
QColor meanOpaqueColour(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    qint64 red = 0, green = 0, blue = 0, count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor pixel = argb.pixelColor(x, y);
            // Alpha 127 is skipped and 128 counts, so soft edges and shadows do not pull the mean
            // away from the colour of the drawing itself.
            if (pixel.alpha() < 128)
                continue;
            red += pixel.red();
            green += pixel.green();
            blue += pixel.blue();
            ++count;
        }
    }
    // An image that failed to load has no pixels and ends here too. The invalid colour avoids a
    // division by zero and lets the caller detect the failure with isValid().
    if (count == 0)
        return QColor();
    // Integer division rounds down: a sum of 1000 over 3 pixels gives 333.
    return QColor(int(red / count), int(green / count), int(blue / count));
}

} // namespace

// The tests share the two folders and change nothing in them, so they can run in any order. The
// folders are deleted together with the test object.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requestedSizeEndsWithinBounds_data();
    void requestedSizeEndsWithinBounds();
    void mnemonicMovesFocusToBuddy_data();
    void mnemonicMovesFocusToBuddy();
    void focusChainFollowsTabOrder();
    void tabPressesWalkTheFocusChain();
    void tabMovesBetweenItemsInsideList_data();
    void tabMovesBetweenItemsInsideList();
    void folderButtonShowsWinFolderImage();
    void windowIconIsTheLogo();
    void windowIconHasEveryThemeSize_data();
    void windowIconHasEveryThemeSize();
    void folderImagesKeepTheirColours();
    void embeddedImage_data();
    void embeddedImage();
    void quitClosesWindowAndEndsEventLoop_data();
    void quitClosesWindowAndEndsEventLoop();
    void screenReaderNamesAndDescriptions_data();
    void screenReaderNamesAndDescriptions();

private:
    // Its subfolder Fonts acts as the installed fonts' folder, which the window finds through the
    // SystemRoot variable.
    QTemporaryDir systemRoot;
    // The folder of the not-installed list, handed to the window through the lastFolder setting.
    QTemporaryDir chosenFolder;
};

void MainWindowTest::initTestCase()
{
    QUIBRON_REQUIRE_FONT_FILES();
    setApplicationIdentity();

    // Two fonts in each list, so that Tab has somewhere to go inside a list.
    QVERIFY(systemRoot.isValid());
    QVERIFY(chosenFolder.isValid());
    const QString fonts = systemRoot.filePath(QStringLiteral("Fonts"));
    QVERIFY(QDir().mkpath(fonts));
    // Both folders get the same two names, so either list has exactly two rows, as
    // tabMovesBetweenItemsInsideList() expects.
    for (const QString &folder : {fonts, chosenFolder.path()}) {
        QVERIFY(QFile::copy(QStringLiteral(QUIBRON_TEST_FONT_TTF), folder + "/a.ttf"));
        QVERIFY(QFile::copy(QStringLiteral(QUIBRON_TEST_FONT_TTF_BOLD), folder + "/b.ttf"));
    }
    // Set before the first window exists and left in place for the whole run. encodeName() turns
    // the path into the bytes that the system uses for file names.
    qputenv("SystemRoot", QFile::encodeName(systemRoot.path()));
}

void MainWindowTest::init()
{
    QSettings settings;
    settings.clear();
    // Written after clear(), which would otherwise wipe it, and before the test builds its window.
    settings.setValue(QStringLiteral("lastFolder"), chosenFolder.path());
}

void MainWindowTest::requestedSizeEndsWithinBounds_data()
{
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("expected");

    // Width is held between 862 and 1280 and height between 533 and 1024, each on its own:
    // 2000x400 becomes 1280x533, too wide in one direction and too low in the other.
    QTest::newRow("too small") << QSize(400, 400) << QSize(862, 533);
    QTest::newRow("too large") << QSize(2000, 2000) << QSize(1280, 1024);
    QTest::newRow("too wide, too low") << QSize(2000, 400) << QSize(1280, 533);
    QTest::newRow("within bounds") << QSize(1000, 700) << QSize(1000, 700);
}

// The size comes back from the settings of the previous run, and the user may ask for any size
// later; both end at the nearest bound, and the contents keep their place and size.
void MainWindowTest::requestedSizeEndsWithinBounds()
{
    QFETCH(QSize, requested);
    QFETCH(QSize, expected);

    // Stored before the window is built, so that the first size check covers the restored size.
    // The resize() further down covers a size asked for later.
    QSettings().setValue(QStringLiteral("size"), requested);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), expected);
    QWidget *widget = formChild<QWidget>(&window, "widget");
    SampleView *textEdit = formChild<SampleView>(&window, "textEdit");
    const QRect contents = widget->geometry();
    const QRect sampleView = textEdit->geometry();

    window.resize(requested);
    QCOMPARE(window.size(), expected);
    // At the largest size the contents must have the geometry they had at first. In the "too
    // small" row the window grows from 862x533 to 1280x1024 and nothing inside it may move or
    // stretch.
    window.resize(QSize(1280, 1024));
    QCOMPARE(widget->geometry(), contents);
    QCOMPARE(textEdit->geometry(), sampleView);
}

void MainWindowTest::mnemonicMovesFocusToBuddy_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("target");

    QTest::newRow("Alt+N") << int(Qt::Key_N) << QStringLiteral("fontFolder");
    QTest::newRow("Alt+S") << int(Qt::Key_S) << QStringLiteral("sampleText");
    // The label sits between the two lists but leads to the not-installed one.
    QTest::newRow("Alt+I") << int(Qt::Key_I) << QStringLiteral("customListWidget");
}

void MainWindowTest::mnemonicMovesFocusToBuddy()
{
    QFETCH(int, key);
    QFETCH(QString, target);

    MainWindow window;
    QVERIFY(showActive(window));
    FontListWidget *listWidget = formChild<FontListWidget>(&window, "listWidget");
    // Focus starts on a widget that is no row's target, so a mnemonic that does nothing leaves
    // listWidget focused and fails the test.
    listWidget->setFocus();
    // Focus may arrive only after some events have been handled, so this waits for it instead of
    // checking once.
    QTRY_COMPARE(QApplication::focusWidget(), listWidget);

    QTest::keyClick(&window, Qt::Key(key), Qt::AltModifier);
    // Guards the next line, since focusWidget() is null when nothing has the focus.
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), target);
}

void MainWindowTest::focusChainFollowsTabOrder()
{
    MainWindow window;
    FontListWidget *listWidget = formChild<FontListWidget>(&window, "listWidget");

    // The widgets that Tab can reach, in chain order, starting at the installed list.
    QStringList chain;
    QWidget *widget = listWidget;
    // The focus chain is a ring, so the walk ends when it is back at its start. The loop tests at
    // the bottom because it also begins there.
    do {
        // The chain also holds widgets that Tab skips and may hold parts of other windows.
        // isHidden() is used because this window is not shown: isVisible() would be false for all
        // its children, while isHidden() is true just for those hidden on their own account.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->window() == &window &&
            !widget->isHidden())
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != listWidget);

    const QStringList expected = {"listWidget",       "fontFolder", "fontFolderButton",
                                  "customListWidget", "sampleText", "textEdit"};
    QCOMPARE(chain, expected);
}

// Pressing Tab from the installed list visits every widget of the chain once, in order, and
// comes back; inside a list it first walks the items.
void MainWindowTest::tabPressesWalkTheFocusChain()
{
    MainWindow window;
    QVERIFY(showActive(window));
    FontListWidget *listWidget = formChild<FontListWidget>(&window, "listWidget");
    listWidget->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), listWidget);

    QStringList visited = {listWidget->objectName()};
    // The limit stops the loop when focus gets stuck somewhere; the comparisons after it then
    // fail.
    for (int press = 0; press < 30; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // The first presses may stay in the installed list while Tab walks its items. Being there
        // counts as coming back only once another widget has been visited.
        if (focus == listWidget && visited.size() > 1)
            break;
        // Several presses inside one list add its name just once, so visited can be compared
        // directly with the chain.
        if (visited.last() != focus->objectName())
            visited << focus->objectName();
    }
    const QStringList expected = {"listWidget",       "fontFolder", "fontFolderButton",
                                  "customListWidget", "sampleText", "textEdit"};
    QCOMPARE(visited, expected);
    QCOMPARE(QApplication::focusWidget(), listWidget);
}

void MainWindowTest::tabMovesBetweenItemsInsideList_data()
{
    QTest::addColumn<QString>("list");

    QTest::newRow("installed list") << QStringLiteral("listWidget");
    QTest::newRow("not-installed list") << QStringLiteral("customListWidget");
}

void MainWindowTest::tabMovesBetweenItemsInsideList()
{
    QFETCH(QString, list);

    MainWindow window;
    QVERIFY(showActive(window));
    auto *fonts = window.findChild<FontListWidget *>(list);
    QVERIFY(fonts);
    // Two rows are needed: from the last row Tab would leave the list instead of moving on.
    QCOMPARE(fonts->count(), 2);
    fonts->setFocus();
    fonts->setCurrentRow(0);
    QTRY_COMPARE(QApplication::focusWidget(), fonts);

    QTest::keyClick(fonts, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), fonts);
    QCOMPARE(fonts->currentRow(), 1);

    // Qt reports Shift+Tab as the key Backtab with the Shift modifier, so the test sends it in
    // that form.
    QTest::keyClick(fonts, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), fonts);
    QCOMPARE(fonts->currentRow(), 0);
}

void MainWindowTest::folderButtonShowsWinFolderImage()
{
    MainWindow window;
    const QImage shown = imageOf(formChild<QToolButton>(&window, "fontFolderButton")->icon());
    const QImage win = premultipliedOf(QImage(QStringLiteral(":/images/win/fileopen.png")));
    const QImage mac = premultipliedOf(QImage(QStringLiteral(":/images/mac/fileopen.png")));
    // Two null images compare equal, so a missing resource could otherwise pass the last check.
    QVERIFY(!win.isNull());
    // If both platforms had the same picture, a match with the "win" one would prove nothing.
    QVERIFY(win != mac);
    QCOMPARE(shown, win);
}

void MainWindowTest::windowIconIsTheLogo()
{
    MainWindow window;
    const QImage logo = premultipliedOf(QImage(imageDir + QStringLiteral("/logo32.png")));
    QVERIFY(!logo.isNull());
    QCOMPARE(imageOf(window.windowIcon()), logo);
}

void MainWindowTest::windowIconHasEveryThemeSize_data()
{
    QTest::addColumn<int>("size");
    // The row names come out as 16x16, 22x22 and so on.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

// A task bar or a window switcher asks for the size it shows (on X11 the window carries every
// size it has); each must be the icon theme's own drawing, not another size scaled.
void MainWindowTest::windowIconHasEveryThemeSize()
{
    QFETCH(int, size);

    MainWindow window;
    const QIcon icon = window.windowIcon();
    // Checked before the pixels because an icon without the requested size may scale down a larger
    // one, and the reason for a mismatch would then be hard to see.
    QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
             qPrintable(QDebug::toString(icon.availableSizes())));
    // For size 48 this gives the packaging folder followed by /icons/hicolor/48x48/apps/ and the
    // product id with .png. The marker %2 occurs twice and a single arg(size) fills both.
    const QString themeFile = QStringLiteral("%1/icons/hicolor/%2x%2/apps/%3.png")
                                  .arg(QStringLiteral(QUIBRON_PACKAGING_DIR))
                                  .arg(size)
                                  .arg(productId);
    const QImage drawn = premultipliedOf(QImage(themeFile));
    QVERIFY2(!drawn.isNull(), qPrintable(themeFile));
    QCOMPARE(premultipliedOf(icon.pixmap(QSize(size, size)).toImage()), drawn);
}

// The folder button must look like the platform's folder: yellow in "win", blue-grey in "mac".
void MainWindowTest::folderImagesKeepTheirColours()
{
    const QColor win = meanOpaqueColour(QImage(QStringLiteral(":/images/win/fileopen.png")));
    const QColor mac = meanOpaqueColour(QImage(QStringLiteral(":/images/mac/fileopen.png")));
    QVERIFY(win.isValid());
    QVERIFY(mac.isValid());
    // Yellow means that red and green both exceed blue by more than 40. A mean of (220, 190, 90)
    // passes; (150, 140, 120) fails, since 150 is not above 160.
    QVERIFY2(win.red() > win.blue() + 40 && win.green() > win.blue() + 40, qPrintable(win.name()));
    // Blue must reach red but may fall up to 10 short of green, so (110, 140, 132) passes: 132 is
    // at least 110 and at least 130.
    QVERIFY2(mac.blue() >= mac.red() && mac.blue() >= mac.green() - 10, qPrintable(mac.name()));
    // Saturation runs from 0 to 255. The limit keeps the colour greyish: (110, 140, 132) has about
    // 54, a pure blue 255.
    QVERIFY2(mac.saturation() < 160, qPrintable(mac.name()));
}

void MainWindowTest::embeddedImage_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("pixels");

    // The sizes are in real pixels, so an @2x entry is twice its plain twin in both directions:
    // 200x230 becomes 400x460.
    const struct
    {
        const char *name;
        QSize pixels;
    } images[] = {
        {"logo32.png", QSize(32, 32)},
        {"quib200.png", QSize(200, 230)},
        {"quiblogo.png", QSize(430, 112)},
        {"ttfont.png", QSize(32, 32)},
        {"fileopen.png", QSize(32, 32)},
        {"exit.png", QSize(32, 32)},
        // For screens of device pixel ratio 2.
        {"logo32@2x.png", QSize(64, 64)},
        {"quib200@2x.png", QSize(400, 460)},
        {"quiblogo@2x.png", QSize(860, 224)},
        {"ttfont@2x.png", QSize(64, 64)},
        {"fileopen@2x.png", QSize(64, 64)},
        {"exit@2x.png", QSize(64, 64)},
    };
    // Twelve images in two folders give 24 rows, with names such as win/logo32.png.
    for (const char *folder : {"win", "mac"}) {
        for (const auto &image : images) {
            // A streamed value must have exactly the type of its column, so the C strings are
            // turned into QString first.
            QTest::addRow("%s/%s", folder, image.name)
                << QString::fromLatin1(folder) << QString::fromLatin1(image.name) << image.pixels;
        }
    }
}

void MainWindowTest::embeddedImage()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QSize, pixels);

    const QString path = QStringLiteral(":/images/%1/%2").arg(folder, name);
    const QResource resource(path);
    QVERIFY2(resource.isValid(), qPrintable(path));
    // PNG data is already compressed, so packing it again in the resource would gain next to
    // nothing and cost time at loading.
    QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    // PNG signature, then the header chunk: width, height, bit depth 8, colour type 6 (RGBA).
    QVERIFY(bytes.size() > 26);
    QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(bytes.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(int(quint8(bytes.at(24))), 8);
    QCOMPARE(int(quint8(bytes.at(25))), 6);

    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    // The width and height are checked on the decoded image, which also shows that the data after
    // the header can be read.
    QCOMPARE(image.size(), pixels);
    QVERIFY(image.hasAlphaChannel());

    // Only the folder icons differ between the two folders.
    const QString other =
        folder == QLatin1String("win") ? QStringLiteral("mac") : QStringLiteral("win");
    QFile twin(QStringLiteral(":/images/%1/%2").arg(other, name));
    QVERIFY(twin.open(QIODevice::ReadOnly));
    const bool identical = twin.readAll() == bytes;
    QCOMPARE(identical, !name.startsWith(QLatin1String("fileopen")));
}

void MainWindowTest::quitClosesWindowAndEndsEventLoop_data()
{
    QTest::addColumn<bool>("byKey");

    QTest::newRow("File, Quit") << false;
    QTest::newRow("Ctrl+Q") << true;
}

void MainWindowTest::quitClosesWindowAndEndsEventLoop()
{
    QFETCH(bool, byKey);

    MainWindow window;
    QVERIFY(showActive(window));
    QLineEdit *sampleText = formChild<QLineEdit>(&window, "sampleText");
    // Ctrl+Q is sent while a text field has the focus, so the test would notice if the field kept
    // the key for itself.
    sampleText->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), sampleText);

    bool closedByQuit = false;
    // The timer fires once exec() is running. Quitting before that would find no event loop to
    // end, and exec() would then wait on.
    QTimer::singleShot(0, &window, [&window, &closedByQuit, byKey] {
        if (byKey)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        else
            formChild<QAction>(&window, "action_Quit")->trigger();
        // Read right after the key or the action, so the window must have closed during that call
        // and not at some later event.
        closedByQuit = !window.isVisible();
        // Should Quit leave the window open, end the loop anyway, with a status that fails.
        if (!closedByQuit)
            QCoreApplication::exit(3);
    });
    // A status of 0 means that the loop ended through Quit; the fallback above would return 3.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(closedByQuit);
    QVERIFY(!window.isVisible());
}

void MainWindowTest::screenReaderNamesAndDescriptions_data()
{
    // This column holds the object name by which the widget is looked up, while the next one holds
    // the name a screen reader is to speak.
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("role");

    // The button shows only an icon, and the label whose mnemonic leads to the not-installed list
    // says "Installed Fonts": without names of their own, a screen reader would say nothing for the
    // one and the wrong thing for the other.
    QTest::newRow("folder button")
        << QStringLiteral("fontFolderButton") << QStringLiteral("Choose folder")
        << QStringLiteral("Chooses the folder of the not-installed fonts")
        << int(QAccessible::Button);
    // The label names the folder's line edit too, as its buddy.
    QTest::newRow("folder line edit")
        << QStringLiteral("fontFolder") << QStringLiteral("Folder of the not installed fonts")
        << QStringLiteral("The folder whose fonts the upper list shows; the folder button "
                          "chooses another")
        << int(QAccessible::EditableText);
    QTest::newRow("not-installed list")
        << QStringLiteral("customListWidget") << QStringLiteral("Not installed fonts")
        << QStringLiteral("The fonts of the chosen folder; the context menu installs the current "
                          "one")
        << int(QAccessible::List);
    QTest::newRow("installed list")
        << QStringLiteral("listWidget") << QStringLiteral("Installed fonts")
        << QStringLiteral("The fonts of your font folder; the context menu removes the current one")
        << int(QAccessible::List);
    QTest::newRow("sample view") << QStringLiteral("textEdit") << QStringLiteral("Sample")
                                 << QStringLiteral("The sample text drawn in the selected font")
                                 << int(QAccessible::EditableText);
}

void MainWindowTest::screenReaderNamesAndDescriptions()
{
    QFETCH(QString, widget);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(int, role);

    MainWindow window;
    QVERIFY(showActive(window));
    QWidget *target = window.findChild<QWidget *>(widget);
    // Catches a misspelt or renamed widget before it is used for the accessibility query.
    QVERIFY(target);
    // Qt keeps the interface in its own cache and owns it, so the test must not delete it.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(target);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
    QCOMPARE(int(accessible->role()), role);
}

QUIBRON_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
