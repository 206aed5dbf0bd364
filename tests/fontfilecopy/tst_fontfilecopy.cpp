#include "core/files/fontfilecopy.h"
#include "tests/support/fixtures.h"
#include "tests/support/notregularentry.h"
#include "tests/support/temporaryfolder.h"
#include "tests/support/testfiles.h"
#include "tests/support/testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// What lies at the source's name, or at the destination's name before the copy.
enum class Entry
{
    Nothing,
    Font,
    Folder,
    Fifo,
    LinkToFifo,
    DanglingLink,
};

// Makes the entry; false when this platform cannot make it. A link to a pipe is the test's own
// pipe: nothing is ever written through it, but a link to a device here would be copied without
// end if the check were lost.
bool make(Entry entry, const QString &path)
{
    switch (entry) {
    case Entry::Nothing:
        return true;
    case Entry::Font:
        return QFile::copy(QStringLiteral(QUIBRON_TEST_FONT_TTF_BOLD), path);
    case Entry::Folder:
        return makeNotRegularEntry(NotRegularEntry::Folder, path);
    case Entry::Fifo:
        return makeNotRegularEntry(NotRegularEntry::Fifo, path);
    case Entry::LinkToFifo:
        return makeNotRegularEntry(NotRegularEntry::LinkToFifo, path);
    case Entry::DanglingLink:
        return makeNotRegularEntry(NotRegularEntry::DanglingLink, path);
    }
    return false;
}

// Every entry of the folder with its size, links as links: a partial or replaced file shows.
QStringList contentOf(const QString &folder)
{
    QStringList content;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : entries) {
        content << info.fileName() + QLatin1Char(' ') +
                       (info.isSymLink() ? QStringLiteral("link to ") + info.symLinkTarget()
                                         : QString::number(info.size()));
    }
    return content;
}

} // namespace

class TestFontFileCopy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void copiesTheFileWhole();
    void failureNamesTheReasonAndLeavesNothing_data();
    void failureNamesTheReasonAndLeavesNothing();
};

void TestFontFileCopy::initTestCase()
{
    QUIBRON_REQUIRE_FONT_FILES();
}

void TestFontFileCopy::copiesTheFileWhole()
{
    QUIBRON_TEMPORARY_FOLDER(root);
    const QString source = root.filePath(QStringLiteral("a.ttf"));
    const QString destination = root.filePath(QStringLiteral("fonts/a.ttf"));
    QVERIFY(QFile::copy(QStringLiteral(QUIBRON_TEST_FONT_TTF), source));
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("fonts")));
    QVERIFY(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadUser | QFileDevice::WriteUser |
                                              QFileDevice::ReadGroup));

    FontFileCopy copy(source, destination);
    QVERIFY2(copy.run(), qPrintable(copy.errorString()));
    QVERIFY(copy.errorString().isEmpty());
    QCOMPARE(readFile(destination), readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF)));
    // As QFile::copy does, the copy takes the source's permissions.
    QCOMPARE(QFile::permissions(destination), QFile::permissions(source));
    QCOMPARE(contentOf(root.filePath(QStringLiteral("fonts"))).size(), 1);
}

void TestFontFileCopy::failureNamesTheReasonAndLeavesNothing_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("destination");
    QTest::addColumn<bool>("folderExists");
    // The reason, with %1 for the source's path and %2 for the destination's.
    QTest::addColumn<QString>("reason");

    const QString exists = QStringLiteral("Destination file exists");
    const QString noInput = QStringLiteral("Cannot open %1 for input");
    const QString notRegular = QStringLiteral("It is not a regular file.");
    QTest::newRow("destination exists") << int(Entry::Font) << int(Entry::Font) << true << exists;
    QTest::newRow("destination is a folder")
        << int(Entry::Font) << int(Entry::Folder) << true << exists;
    // Not there for QFile::exists, and still never written through.
    QTest::newRow("destination is a dangling link")
        << int(Entry::Font) << int(Entry::DanglingLink) << true
        << QStringLiteral("Cannot create %2 for output: File exists");
    QTest::newRow("font folder missing")
        << int(Entry::Font) << int(Entry::Nothing) << false
        << QStringLiteral("Cannot create %2 for output: No such file or directory");
    QTest::newRow("source missing")
        << int(Entry::Nothing) << int(Entry::Nothing) << true << noInput;
    QTest::newRow("source is a folder")
        << int(Entry::Folder) << int(Entry::Nothing) << true << noInput;
    // A pipe would hold the copy until a writer came.
    QTest::newRow("source is a FIFO")
        << int(Entry::Fifo) << int(Entry::Nothing) << true << notRegular;
    QTest::newRow("source is a link to a FIFO")
        << int(Entry::LinkToFifo) << int(Entry::Nothing) << true << notRegular;
}

void TestFontFileCopy::failureNamesTheReasonAndLeavesNothing()
{
    QFETCH(int, source);
    QFETCH(int, destination);
    QFETCH(bool, folderExists);
    QFETCH(QString, reason);

    QUIBRON_TEMPORARY_FOLDER(root);
    const QString sourcePath = root.filePath(QStringLiteral("b.ttf"));
    const QString folder = root.filePath(QStringLiteral("fonts"));
    const QString destinationPath = folder + QStringLiteral("/b.ttf");
    if (folderExists)
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("fonts")));
    if (!make(Entry(source), sourcePath) ||
        (folderExists && !make(Entry(destination), destinationPath)))
        QSKIP("This platform cannot make such an entry");
    const QStringList before = contentOf(folder);

    FontFileCopy copy(sourcePath, destinationPath);
    QVERIFY(!copy.run());
    QCOMPARE(copy.errorString(), QString(reason)
                                     .replace(QStringLiteral("%1"), sourcePath)
                                     .replace(QStringLiteral("%2"), destinationPath));
    QCOMPARE(contentOf(folder), before);
}

QUIBRON_TEST_GUILESS_MAIN(TestFontFileCopy)
#include "tst_fontfilecopy.moc"
