#include "core/files/regularfile.h"
#include "testing/xdriver/viewerdriver.h"
#include "tests/support/fixtures.h"
#include "tests/support/testfiles.h"
#include "tests/support/testhome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// fontconfig's folders for its caches: the system's (where root's caches go) and the user's.
QStringList fontconfigCacheFolders(const ViewerDriver &driver)
{
    return {QStringLiteral("/var/cache/fontconfig"), driver.at(QStringLiteral("cache/fontconfig"))};
}

// fontconfig's cache files of the folder: named after the MD5 of its path.
QStringList cachesOf(const ViewerDriver &driver, const QString &folder)
{
    const QString stem = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Md5).toHex());
    QStringList caches;
    for (const QString &cacheFolder : fontconfigCacheFolders(driver)) {
        const QDir dir(cacheFolder);
        for (const QString &name : dir.entryList({stem + QStringLiteral("-*")}, QDir::Files))
            caches << dir.filePath(name);
    }
    return caches;
}

// A font file rewritten in place again and again, as `cp` does (truncated, then written), with
// two fonts in turn, until the object goes.
class Rewriter
{
public:
    explicit Rewriter(const QString &path)
        : fonts{readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF)),
                readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF_BOLD))}
    {
        thread.reset(QThread::create([this, path] {
            for (int round = 0; !stop; ++round) {
                QFile file(path);
                if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    file.write(fonts[round % 2]);
            }
        }));
        thread->start();
    }
    ~Rewriter()
    {
        stop = true;
        thread->wait();
    }

private:
    const QByteArray fonts[2];
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> thread;
};

// A write lease on the file: every other open of it waits until the lease is given up, or until
// the system breaks it (45 s on Debian), unless it asks not to wait. The lease is never given up
// before the object goes; the system's signal that another program wants it is ignored.
class WriteLease
{
public:
    explicit WriteLease(const QString &path)
    {
        std::signal(SIGIO, SIG_IGN);
        descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        held = descriptor >= 0 && ::fcntl(descriptor, F_SETLEASE, F_WRLCK) == 0;
    }
    ~WriteLease()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    bool isHeld() const { return held; }

private:
    int descriptor = -1;
    bool held = false;
};

} // namespace

// The installed list's folder, the user's own font folder, under the real viewer on a private X
// server, with fontconfig's cache of that folder removed before every start: whatever lies there,
// only the viewer's own checked scan reads it, never fontconfig, whose scan (for Qt's font
// database) opens and maps every file of a folder whose cache is missing or stale.
class TestHostileStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installedFolderIsNeverReadByFontconfig_data();
    void installedFolderIsNeverReadByFontconfig();
};

void TestHostileStart::initTestCase()
{
    QUIBRON_REQUIRE_FONT_FILES();
}

void TestHostileStart::installedFolderIsNeverReadByFontconfig_data()
{
    // What is put beside the installed font a.ttf: "fifo" (x.ttf), "rewritten" (f.ttf, rewritten
    // in place all through the starts) or "lease" (z.ttf, under a write lease).
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("starts");
    // Another way by which fontconfig might reach the installed folder: "" (none), "missing
    // configuration" (FONTCONFIG_FILE names a file that is not there), "link" or "bind mount" (a
    // folder that the user's fonts.conf names holds a link to the installed folder, or a mount
    // of it).
    QTest::addColumn<QString>("route");

    // fontconfig's open() waited for a writer for good, so it never wrote its cache either.
    QTest::newRow("FIFO in the installed folder") << QStringLiteral("fifo") << 1 << QString();
    // fontconfig maps the files it reads: a file cut short underneath ended the viewer with
    // SIGBUS in about one start of twelve.
    QTest::newRow("font rewritten in place while the viewer starts")
        << QStringLiteral("rewritten") << 5 << QString();
    // fontconfig's open() waited until the system broke the lease.
    QTest::newRow("write lease on an installed font") << QStringLiteral("lease") << 1 << QString();
    // fontconfig fell back on its built-in configuration, which names the user's font folder.
    QTest::newRow("FIFO in the installed folder, fontconfig's configuration missing")
        << QStringLiteral("fifo") << 1 << QStringLiteral("missing configuration");
    // The installed folder was left out by its path alone.
    QTest::newRow("FIFO in the installed folder, reached through a link")
        << QStringLiteral("fifo") << 1 << QStringLiteral("link");
    QTest::newRow("FIFO in the installed folder, reached through a bind mount")
        << QStringLiteral("fifo") << 1 << QStringLiteral("bind mount");
}

void TestHostileStart::installedFolderIsNeverReadByFontconfig()
{
    QFETCH(QString, entry);
    QFETCH(int, starts);
    QFETCH(QString, route);

    const QString artefacts = QStringLiteral(QUIBRON_E2E_ARTEFACTS "/") + entry;
    ViewerDriver driver(artefacts);
    driver.useUserFontFolder();
    QVERIFY2(driver.setUp({QStringLiteral("data/fonts")}), qPrintable(driver.why()));
    const QString fonts = driver.fontsFolder();
    const QString installed = fonts + QStringLiteral("/a.ttf");
    QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, installed));

    // The folders that fontconfig would read the installed folder by, besides its own name.
    QStringList spellings{fonts};
    std::unique_ptr<QScopeGuard<std::function<void()>>> unmount;
    if (route == QLatin1String("missing configuration")) {
        driver.setViewerVariable(QStringLiteral("FONTCONFIG_FILE"),
                                 driver.at(QStringLiteral("missing-fonts.conf")));
    } else if (!route.isEmpty()) {
        const QString other = driver.at(QStringLiteral("other-fonts"));
        const QString inside = other + QStringLiteral("/installed");
        QVERIFY(QDir().mkpath(other) &&
                QDir().mkpath(driver.at(QStringLiteral("config/fontconfig"))) &&
                writeFile(driver.at(QStringLiteral("config/fontconfig/fonts.conf")),
                          "<?xml version=\"1.0\"?>\n<fontconfig><dir>" +
                              other.toHtmlEscaped().toUtf8() + "</dir></fontconfig>\n"));
        if (route == QLatin1String("link")) {
            QVERIFY(QFile::link(fonts, inside));
        } else {
            if (RegularFile::isPortableBuild())
                QSKIP("the build with Qt alone tells folders apart by their canonical paths, "
                      "which a bind mount does not share");
            QVERIFY(QDir().mkpath(inside));
            if (QProcess::execute(QStringLiteral("mount"),
                                  {QStringLiteral("--bind"), fonts, inside}) != 0)
                QSKIP("this system lets this user make no bind mount");
            unmount = std::make_unique<QScopeGuard<std::function<void()>>>(
                std::function<void()>([inside] {
                    QProcess::execute(QStringLiteral("umount"), {QStringLiteral("--lazy"), inside});
                }));
        }
        spellings << inside;
    }

    std::unique_ptr<Rewriter> rewriter;
    std::unique_ptr<WriteLease> lease;
    if (entry == QLatin1String("fifo")) {
        if (!makeFifo(fonts + QStringLiteral("/x.ttf")))
            QSKIP("this system has no named pipes");
    } else if (entry == QLatin1String("rewritten")) {
        QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, fonts + QStringLiteral("/f.ttf")));
        rewriter = std::make_unique<Rewriter>(fonts + QStringLiteral("/f.ttf"));
    } else {
        if (RegularFile::isPortableBuild())
            QSKIP("the build with Qt alone opens files as a blocking open does, and so its own "
                  "scan waits for the lease until the system breaks it");
        QVERIFY(copyFont(QUIBRON_TEST_FONT_TTF, fonts + QStringLiteral("/z.ttf")));
        lease = std::make_unique<WriteLease>(fonts + QStringLiteral("/z.ttf"));
        if (!lease->isHeld())
            QSKIP("this file system gives no leases");
    }

    for (int start = 0; start < starts; ++start) {
        for (const QString &spelling : spellings) {
            for (const QString &cache : cachesOf(driver, spelling))
                QVERIFY2(QFile::remove(cache), qPrintable(cache));
        }
        const qint64 offset = driver.traceEnd();
        QVERIFY2(driver.start(), qPrintable(driver.why()));
        // The installed list was filled by the viewer's own scan, and its first font drawn.
        QVERIFY2(driver.waitForRow(QStringLiteral("listWidget"), installed, offset),
                 qPrintable(driver.why()));
        // A bare server gives no window the focus by itself.
        QVERIFY2(driver.focusMainWindow() && driver.quit(), qPrintable(driver.why()));
        for (const QString &spelling : spellings)
            QCOMPARE(cachesOf(driver, spelling), QStringList());
    }
    rewriter.reset();
    driver.tearDown();
}

QUIBRON_TEST_GUILESS_MAIN(TestHostileStart)
#include "tst_hostilestart.moc"
