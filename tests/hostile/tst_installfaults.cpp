#include "core/application/applicationidentity.h"
#include "tests/support/fixtures.h"
#include "tests/support/installfixture.h"
#include "tests/support/testhome.h"
#include "tests/support/watchedtest.h"

#include "core/files/regularfile.h"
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
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// A source that takes a while to copy.
constexpr qsizetype largeSource = 64 * 1024 * 1024;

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

// What strikes between the listing and the click.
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

// The most a file of this process may grow to, for the object's lifetime: a write past it takes
// what fits and then fails with EFBIG, as on a full disk. The signal that the system sends with
// it is ignored.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
#ifdef Q_OS_UNIX
        std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &before) == 0) {
            rlimit limited = before;
            limited.rlim_cur = rlim_t(bytes);
            set = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
        }
#else
        Q_UNUSED(bytes);
#endif
    }
    ~FileSizeLimit()
    {
#ifdef Q_OS_UNIX
        if (set)
            ::setrlimit(RLIMIT_FSIZE, &before);
#endif
    }
    bool isSet() const
    {
        return set;
    }
    // The system's words for a write past the limit.
    static QString reason()
    {
#ifdef Q_OS_UNIX
        return qt_error_string(EFBIG);
#else
        return QString();
#endif
    }

private:
#ifdef Q_OS_UNIX
    rlimit before{};
#endif
    bool set = false;
};

// Another program, on a thread of its own: it waits for its cue, then acts once.
class OtherProgram
{
public:
    OtherProgram(std::function<bool()> cue, std::function<bool()> act)
    {
        thread.reset(QThread::create([this, cue, act] {
            while (!stop) {
                if (cue()) {
                    acted = act();
                    return;
                }
            }
        }));
        thread->start();
    }
    ~OtherProgram() { finish(); }
    void finish()
    {
        stop = true;
        thread->wait();
    }
    bool hasActed() const { return acted; }

private:
    std::atomic<bool> stop{false};
    std::atomic<bool> acted{false};
    std::unique_ptr<QThread> thread;
};

// The cue of an entry in the folder that is not there now.
std::function<bool()> newEntryIn(const QString &folder)
{
    const QDir dir(folder);
    const auto filter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList before = dir.entryList(filter);
    return [dir, filter, before] {
        const QStringList now = dir.entryList(filter);
        return std::any_of(now.cbegin(), now.cend(),
                           [&before](const QString &entry) { return !before.contains(entry); });
    };
}

// The cue of the file open in this process (Linux tells through /proc/self/fd).
std::function<bool()> openHere(const QString &path)
{
    return [path] {
        const QDir descriptors(QStringLiteral("/proc/self/fd"));
        const QStringList open =
            descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        return std::any_of(open.cbegin(), open.cend(), [&](const QString &fd) {
            return QFileInfo(descriptors.filePath(fd)).symLinkTarget() == path;
        });
    };
}

// A source font long enough to copy that another program gets in while the copy runs.
bool writeLargeSource(const QString &path)
{
    QByteArray font = readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF));
    font.append(QByteArray(largeSource - font.size(), '\0'));
    return writeFile(path, font);
}

// One install or removal that meets a fault: the user's font folder, the source folder, and the
// window with the font chosen in one of its lists. Installing adds the font beside a.ttf and
// c.ttf; removing takes b.ttf from beside them.
class FaultScene
{
public:
    FaultScene(bool install, const QString &name) : install(install), name(name) {}

    InstallFixture fixture{InstallFixture::UserFonts};
    const bool install;
    const QString name;

    QString data() const { return fixture.rootPath() + QStringLiteral("/data"); }
    QString sourceFile() const { return fixture.sourceFont(name); }
    QString installedFile() const { return fixture.font(name); }

    // The fonts in the font folder before the window lists it; false when one is not copied.
    bool addInstalledFonts() const
    {
        QStringList installed{QStringLiteral("a.ttf"), QStringLiteral("c.ttf")};
        if (!install)
            installed.insert(1, QStringLiteral("b.ttf"));
        for (const QString &file : installed) {
            if (!QFile::copy(QStringLiteral(QUIBRON_TEST_FONT_TTF_BOLD), fixture.font(file)))
                return false;
        }
        return true;
    }
    MainWindow &window() { return fixture.mainWindow(); }
    // The list that the font is chosen in.
    FontListWidget *listOfTheFont()
    {
        return install ? fixture.customListWidget() : fixture.listWidget();
    }
    // What the click must leave as it is, once the fault has struck.
    void recordBefore()
    {
        before = snapshotOf(data());
        installedBefore = fileNamesOf(fixture.listWidget());
        notInstalledBefore = fileNamesOf(fixture.customListWidget());
    }
    void click()
    {
        if (install)
            window().installFont();
        else
            window().removeFont();
    }
    // Nothing added, nothing partial, nothing replaced, nothing taken away; and the window's own
    // message dialog tells the user, with the file's name and a reason that matches
    // expectedReason, a pattern (any reason when it is empty).
    void verifyNothingChangedAndTold(const QString &expectedReason = QString());

private:
    QMap<QString, QByteArray> before;
    QStringList installedBefore;
    QStringList notInstalledBefore;
};

void FaultScene::verifyNothingChangedAndTold(const QString &expectedReason)
{
    const QString fonts = fixture.fonts();
    const QMap<QString, QByteArray> after = snapshotOf(data());
    QFile::setPermissions(fonts,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Nothing added, nothing partial, nothing replaced, nothing taken away.
    QCOMPARE(after, before);
    QCOMPARE(fileNamesOf(fixture.listWidget()), installedBefore);
    QCOMPARE(fileNamesOf(fixture.customListWidget()), notInstalledBefore);

    // The window's own message dialog tells the user, with the file's name and a reason.
    const auto *dialog = window().findChild<QErrorMessage *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->parent(), &window());
    QVERIFY(dialog->isVisible());
    const auto *text = dialog->findChild<QTextEdit *>();
    QVERIFY(text);
    const QString prefix =
        (install ? QStringLiteral("Could n't install ") : QStringLiteral("Could n't remove ")) +
        name + QStringLiteral(" font. ");
    const QString message = text->toPlainText();
    QVERIFY2(message.startsWith(prefix) && message.size() > prefix.size(), qPrintable(message));
    if (!expectedReason.isEmpty())
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(expectedReason))
                     .match(message.mid(prefix.size()))
                     .hasMatch(),
                 qPrintable(message));
    qInfo("%s", qPrintable(message));
}

} // namespace

class TestInstallFaults : public WatchedTest
{
    Q_OBJECT

public:
    TestInstallFaults() : WatchedTest(Settings::ClearedForEachCase) {}

private slots:
    void initTestCase();

    void faultBetweenListingAndClick_data();
    void faultBetweenListingAndClick();
    void diskFillsDuringCopy();
    void destinationTakenDuringFailingCopy();
    void sourceCutShortDuringCopy();
    void copySwappedUnderItsNameInstallsItsOwnBytes();

private:
    // The font to install, in the source folder.
    enum class Source
    {
        // A copy of the test font.
        Copy,
        // The test font padded long enough that another program gets in while it is copied.
        Long,
        // Put there by the case itself.
        InPlace,
    };
    // Builds the scene's folders with the font to install in its source folder, shows the
    // window and chooses the font; false when one of these fails.
    static bool openScene(FaultScene &scene, Source font);
};

void TestInstallFaults::initTestCase()
{
    QUIBRON_REQUIRE_FONT_FILES();
    setApplicationIdentity();
    // The font folder is the user's own one under XDG_DATA_HOME, which each case points at a
    // temporary folder.
    qunsetenv("SystemRoot");
}

bool TestInstallFaults::openScene(FaultScene &scene, Source font)
{
    if (!scene.fixture.isValid() || !scene.addInstalledFonts())
        return false;
    if (scene.install && font == Source::Copy &&
        !QFile::copy(QStringLiteral(QUIBRON_TEST_FONT_TTF), scene.sourceFile()))
        return false;
    if (scene.install && font == Source::Long && !writeLargeSource(scene.sourceFile()))
        return false;
    MainWindow &window = scene.fixture.open(scene.fixture.source());
    window.show();
    return QTest::qWaitForWindowExposed(&window) && selectFile(scene.listOfTheFont(), scene.name);
}

void TestInstallFaults::faultBetweenListingAndClick_data()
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

void TestInstallFaults::faultBetweenListingAndClick()
{
    QFETCH(bool, install);
    QFETCH(int, fault);
    const Fault what = Fault(fault);

    FaultScene scene(install, what == Fault::SourceLinksToFifo ? QStringLiteral("to-pipe.ttf")
                                                               : QStringLiteral("b.ttf"));
    QVERIFY(scene.fixture.isValid());
    const QString fonts = scene.fixture.fonts();
    const QString source = scene.fixture.source();
    if (what == Fault::SourceLinksToFifo) {
        if (!makeFifo(source + QStringLiteral("/pipe")))
            QSKIP("This platform has no named pipes");
        QVERIFY(QFile::link(source + QStringLiteral("/pipe"), scene.sourceFile()));
    }
    if (what == Fault::FontFolderReadOnly && !permissionBitsApply(scene.fixture.rootPath()))
        QSKIP("Permission bits do not stop this user (root): the font folder is a file instead");
    QVERIFY(openScene(scene, what == Fault::SourceLinksToFifo ? Source::InPlace : Source::Copy));

    // The fault strikes between the listing and the click.
    const QString sourceFile = scene.sourceFile();
    const QString installedFile = scene.installedFile();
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

    scene.recordBefore();
    scene.click();
    scene.verifyNothingChangedAndTold();
}

// The disk fills in the middle of the copy: the system takes part of a block, then no more. A
// full disk used to lose the system's reason when the system took part of a block.
void TestInstallFaults::diskFillsDuringCopy()
{
    FaultScene scene(true, QStringLiteral("b.ttf"));
    QVERIFY(openScene(scene, Source::Copy));
    scene.recordBefore();
    {
        // Not at a block's end: the system takes part of the block that crosses it.
        const FileSizeLimit limit(100000);
        if (!limit.isSet())
            QSKIP("This system cannot limit the size of a file");
        scene.click();
    }
    scene.verifyNothingChangedAndTold(QRegularExpression::escape(
        QStringLiteral("Failure to write block: ") + FileSizeLimit::reason()));
}

// Another program renames a file of its own onto the destination while the copy runs, and the
// copy then fails. A failed copy used to remove the destination by its name, whoever had put a
// file there.
void TestInstallFaults::destinationTakenDuringFailingCopy()
{
    FaultScene scene(true, QStringLiteral("b.ttf"));
    QVERIFY(openScene(scene, Source::Long));
    const QString installedFile = scene.installedFile();
    scene.recordBefore();
    const QByteArray othersFile("another program's own file");
    const QString othersPath = scene.fixture.rootPath() + QStringLiteral("/other");
    {
        const FileSizeLimit limit(largeSource / 2);
        QVERIFY(writeFile(othersPath, othersFile));
        // Made beside the folder, so the rename replaces whatever the name holds by then.
        OtherProgram other(newEntryIn(scene.fixture.fonts()), [othersPath, installedFile] {
            return std::rename(QFile::encodeName(othersPath).constData(),
                               QFile::encodeName(installedFile).constData()) == 0;
        });
        if (!limit.isSet())
            QSKIP("This system cannot limit the size of a file");
        scene.click();
        other.finish();
        if (!other.hasActed())
            QSKIP("The copy ended before the other program got in");
    }
    // The other program's file is where it put it, whole; apart from it, nothing changed.
    QCOMPARE(readFile(installedFile), othersFile);
    QVERIFY(QFile::remove(installedFile));
    scene.verifyNothingChangedAndTold();
}

// Another program cuts the source short once the copy has opened it. A copy used to stop where
// the source ended, and count as installed.
void TestInstallFaults::sourceCutShortDuringCopy()
{
    FaultScene scene(true, QStringLiteral("b.ttf"));
    QVERIFY(openScene(scene, Source::Long));
    const QString sourceFile = scene.sourceFile();
    scene.recordBefore();
    {
        if (!QFileInfo::exists(QStringLiteral("/proc/self/fd")))
            QSKIP("This system does not tell which files a process has open");
        OtherProgram other(openHere(sourceFile),
                           [sourceFile] { return QFile::resize(sourceFile, largeSource / 64); });
        scene.click();
        other.finish();
        if (!other.hasActed())
            QSKIP("The copy ended before the other program got in");
    }
    // However far the copy had read when the file was cut: the copy ends there.
    scene.verifyNothingChangedAndTold(
        QRegularExpression::escape(
            QStringLiteral("Cannot read %1 whole: it ended after ").arg(sourceFile)) +
        QStringLiteral("[0-9]+") +
        QRegularExpression::escape(QStringLiteral(" of its %1 bytes").arg(largeSource)));
}

// Another program that can write in the font folder renames the copy away while it is made, and
// puts a file of its own under the copy's name. The install used to give the destination's name
// to whatever the copy's name held, and report success with the other program's bytes: now the
// destination is the copy itself, whole, and the other program's file is left where it put it.
// The build with Qt alone can only look at the name: it refuses the install instead.
void TestInstallFaults::copySwappedUnderItsNameInstallsItsOwnBytes()
{
    InstallFixture fixture(InstallFixture::UserFonts);
    QVERIFY(fixture.isValid());
    const QString name = QStringLiteral("b.ttf");
    const QString fonts = fixture.fonts();
    QByteArray font = readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF));
    font.append(QByteArray(largeSource - font.size(), '\0'));
    QVERIFY(writeFile(fixture.sourceFont(name), font));
    MainWindow &window = fixture.open(fixture.source());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(selectFile(fixture.customListWidget(), name));

    const QByteArray othersFile("another program's own file");
    const QString movedAway = fixture.rootPath() + QStringLiteral("/moved-away");
    QString copyName;
    {
        OtherProgram other(newEntryIn(fonts), [&] {
            const QStringList entries =
                QDir(fonts).entryList(QDir::Files | QDir::Hidden | QDir::System);
            if (entries.isEmpty())
                return false;
            copyName = fonts + QLatin1Char('/') + entries.first();
            return std::rename(QFile::encodeName(copyName).constData(),
                               QFile::encodeName(movedAway).constData()) == 0 &&
                   writeFile(copyName, othersFile);
        });
        window.installFont();
        other.finish();
        if (!other.hasActed())
            QSKIP("The copy ended before the other program got in");
    }
    // The other program's file stays under the name it gave it.
    QCOMPARE(readFile(copyName), othersFile);
    if (RegularFile::isPortableBuild()) {
        QVERIFY(!QFileInfo::exists(fixture.font(name)));
        QVERIFY(!fixture.shownMessage().isEmpty());
        return;
    }
    QVERIFY2(fixture.shownMessage().isEmpty(), qPrintable(fixture.shownMessage()));
    QVERIFY(readFile(fixture.font(name)) == font);
    QVERIFY(fileNamesOf(fixture.listWidget()).contains(name));
}

QUIBRON_TEST_MAIN(TestInstallFaults)
#include "tst_installfaults.moc"
