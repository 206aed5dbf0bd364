#include "core/application/applicationidentity.h"
#include "tests/support/fixtures.h"
#include "tests/support/testhome.h"
#include "tests/support/watchdog.h"

#include "fontlist/fontlistwidget.h"
#include "mainwindow/mainwindow.h"
#include "tests/support/listrows.h"
#include "tests/support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QErrorMessage>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {

// True when the permission bits of a folder stop this process from writing into it; they do
// not for root.
bool permissionBitsApply(const QString &scratch)
{
    const QString folder = scratch + QStringLiteral("/locked");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(folder + QStringLiteral("/probe"));
    const bool written = probe.open(QIODevice::WriteOnly);
    probe.close();
    QFile::remove(probe.fileName());
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir(folder).removeRecursively();
    return !written;
}

enum class Fault
{
    FontFolderIsAFile,
    FontFolderReadOnly,
    FontFolderGone,
    SourceBecameFifo,
    SourceLinksToFifo,
    DestinationIsDanglingLink,
    FileBecameFolder,
};

} // namespace

class TestInstallFaults : public QObject
{
    Q_OBJECT

public:
    TestInstallFaults() : watchdog(std::chrono::seconds(120)) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void faultEndsInMessageAndChangesNothing_data();
    void faultEndsInMessageAndChangesNothing();

private:
    Watchdog watchdog;
};

void TestInstallFaults::initTestCase()
{
    QUIBRON_REQUIRE_FONT_FILES();
    setApplicationIdentity();
    // The font folder is the user's own one under XDG_DATA_HOME, which each case points at a
    // temporary folder.
    qunsetenv("SystemRoot");
}

void TestInstallFaults::init()
{
    QSettings().clear();
    watchdog.armForCurrentTest();
}

void TestInstallFaults::cleanup()
{
    watchdog.disarm();
}

void TestInstallFaults::faultEndsInMessageAndChangesNothing_data()
{
    QTest::addColumn<bool>("install");
    QTest::addColumn<int>("fault");

    // A destination that exists already, a source removed after listing and a font file
    // removed before the click are rows of installremove's failure tables, which also check
    // the message word for word.

    // As root the permission bits stop nothing: a file where the folder should be cannot be
    // written into by anyone.
    QTest::newRow("install: font folder is a file") << true << int(Fault::FontFolderIsAFile);
    QTest::newRow("install: font folder read-only") << true << int(Fault::FontFolderReadOnly);
    // The list still names a file that is now a pipe: opening it for the copy would wait for a
    // writer for good.
    QTest::newRow("install: source became a FIFO after listing")
        << true << int(Fault::SourceBecameFifo);
    QTest::newRow("install: source is a link to a FIFO") << true << int(Fault::SourceLinksToFifo);
    QTest::newRow("install: destination is a dangling symlink")
        << true << int(Fault::DestinationIsDanglingLink);
    QTest::newRow("remove: file replaced by a folder") << false << int(Fault::FileBecameFolder);
    QTest::newRow("remove: font folder read-only") << false << int(Fault::FontFolderReadOnly);
    QTest::newRow("remove: font folder gone") << false << int(Fault::FontFolderGone);
}

void TestInstallFaults::faultEndsInMessageAndChangesNothing()
{
    QFETCH(bool, install);
    QFETCH(int, fault);
    const Fault what = Fault(fault);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString data = root.filePath(QStringLiteral("data"));
    const QString fonts = data + QStringLiteral("/fonts");
    const QString source = root.filePath(QStringLiteral("source"));
    QVERIFY(QDir().mkpath(fonts) && QDir().mkpath(source));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));

    const QString name =
        what == Fault::SourceLinksToFifo ? QStringLiteral("to-pipe.ttf") : QStringLiteral("b.ttf");
    // Installing adds b.ttf (or to-pipe.ttf) beside a.ttf and c.ttf; removing takes b.ttf.
    const QStringList installed =
        install ? QStringList{QStringLiteral("a.ttf"), QStringLiteral("c.ttf")}
                : QStringList{QStringLiteral("a.ttf"), QStringLiteral("b.ttf"),
                              QStringLiteral("c.ttf")};
    for (const QString &file : installed)
        QVERIFY(QFile::copy(QStringLiteral(QUIBRON_TEST_FONT_TTF_BOLD),
                            fonts + QLatin1Char('/') + file));
    if (install) {
        if (what == Fault::SourceLinksToFifo) {
            if (!makeFifo(source + QStringLiteral("/pipe")))
                QSKIP("This platform has no named pipes");
            QVERIFY(
                QFile::link(source + QStringLiteral("/pipe"), source + QLatin1Char('/') + name));
        } else {
            QVERIFY(QFile::copy(QStringLiteral(QUIBRON_TEST_FONT_TTF),
                                source + QLatin1Char('/') + name));
        }
    }
    if (what == Fault::FontFolderReadOnly && !permissionBitsApply(root.path()))
        QSKIP("Permission bits do not stop this user (root): the font folder is a file instead");

    QSettings().setValue(QStringLiteral("lastFolder"), source);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Ui_MainWindow &ui = *window.getUi();
    QVERIFY(selectFile(install ? ui.customListWidget : ui.listWidget, name));

    // The fault strikes between the listing and the click.
    const QString sourceFile = source + QLatin1Char('/') + name;
    const QString installedFile = fonts + QLatin1Char('/') + name;
    switch (what) {
    case Fault::FontFolderIsAFile: {
        QVERIFY(QDir(fonts).removeRecursively());
        QFile file(fonts);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a folder") > 0);
        break;
    }
    case Fault::FontFolderReadOnly:
        QVERIFY(QFile::setPermissions(fonts, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        break;
    case Fault::FontFolderGone:
        QVERIFY(QDir(fonts).removeRecursively());
        break;
    case Fault::SourceBecameFifo:
        QVERIFY(QFile::remove(sourceFile));
        if (!makeFifo(sourceFile))
            QSKIP("This platform has no named pipes");
        break;
    case Fault::SourceLinksToFifo:
        break;
    case Fault::DestinationIsDanglingLink:
#ifdef Q_OS_UNIX
        QVERIFY(QFile::link(fonts + QStringLiteral("/gone.ttf"), installedFile));
        break;
#else
        QSKIP("Symbolic links are a POSIX matter");
#endif
    case Fault::FileBecameFolder:
        QVERIFY(QFile::remove(installedFile) && QDir().mkdir(installedFile));
        break;
    }

    const QMap<QString, QByteArray> before = snapshotOf(data);
    const QStringList installedBefore = fileNamesOf(ui.listWidget);
    const QStringList notInstalledBefore = fileNamesOf(ui.customListWidget);
    if (install)
        window.installFont();
    else
        window.removeFont();
    const QMap<QString, QByteArray> after = snapshotOf(data);
    QFile::setPermissions(fonts,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Nothing added, nothing partial, nothing replaced, nothing taken away.
    QCOMPARE(after, before);
    QCOMPARE(fileNamesOf(ui.listWidget), installedBefore);
    QCOMPARE(fileNamesOf(ui.customListWidget), notInstalledBefore);

    // The window's own message dialog tells the user, with the file's name and a reason.
    const auto *dialog = window.findChild<QErrorMessage *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->parent(), &window);
    QVERIFY(dialog->isVisible());
    const auto *text = dialog->findChild<QTextEdit *>();
    QVERIFY(text);
    const QString prefix =
        (install ? QStringLiteral("Could n't install ") : QStringLiteral("Could n't remove ")) +
        name + QStringLiteral(" font. ");
    const QString message = text->toPlainText();
    QVERIFY2(message.startsWith(prefix) && message.size() > prefix.size(), qPrintable(message));
    qInfo("%s", qPrintable(message));
}

QUIBRON_TEST_MAIN(TestInstallFaults)
#include "tst_installfaults.moc"
