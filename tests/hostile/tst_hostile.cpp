#include "core/application/applicationidentity.h"
#include "tests/support/environmentoverride.h"
#include "tests/support/fixtures.h"
#include "tests/support/testhome.h"
#include "tests/support/watchdog.h"

#include "core/files/regularfile.h"
#include "core/fonts/fontfilelimits.h"
#include "core/fonts/fontfolderscanner.h"
#include "core/render/chunkrenderer.h"
#include "fontlist/fontlistwidget.h"
#include "sampleview/sampleview.h"
#include "tests/support/testfiles.h"
#include "trace/trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <set>

namespace {

// Fixed, so that a file that breaks something is made again, byte for byte, on the next run.
constexpr quint32 seed = 20061205;
constexpr qint64 sparseSize = qint64(2) << 30;
// Several chunks, characters outside Latin-1 and the characters that GD or printf treat
// specially.
const QString sampleText = QStringLiteral("Quibron & Ünïcödé ΑΒΓ абв 日本語 😀 %1%n;");

// The offsets where the tables of a TrueType file begin and end: cutting a file there stops the
// parser exactly at the edge of a table.
QList<qsizetype> tableBoundaries(const QByteArray &ttf)
{
    QList<qsizetype> offsets;
    if (ttf.size() < 12)
        return offsets;
    const auto *bytes = reinterpret_cast<const uchar *>(ttf.constData());
    const int tables = qFromBigEndian<quint16>(bytes + 4);
    for (int i = 0; i < tables && 12 + 16 * (i + 1) <= ttf.size(); ++i) {
        const qsizetype start = qFromBigEndian<quint32>(bytes + 12 + 16 * i + 8);
        const qsizetype length = qFromBigEndian<quint32>(bytes + 12 + 16 * i + 12);
        offsets << start << start + length;
    }
    return offsets;
}

// The font with one table moved behind its end and stretched to reach the end of a file of the
// given size: a sparse file whose table directory is sound. Empty when the font has no such
// table.
QByteArray withStretchedTable(QByteArray ttf, const char *tag, qint64 fileSize)
{
    const auto *bytes = reinterpret_cast<const uchar *>(ttf.constData());
    const int tables = qFromBigEndian<quint16>(bytes + 4);
    for (int i = 0; i < tables; ++i) {
        const qsizetype entry = 12 + 16 * i;
        if (ttf.mid(entry, 4) != QByteArray(tag, 4))
            continue;
        ttf.append(QByteArray((4 - ttf.size() % 4) % 4, '\0'));
        const quint32 offset = quint32(ttf.size());
        qToBigEndian<quint32>(offset, ttf.data() + entry + 8);
        qToBigEndian<quint32>(quint32(fileSize - offset - 16), ttf.data() + entry + 12);
        return ttf;
    }
    return QByteArray();
}

// The font as the one font of a collection: a collection header in front, every table's offset
// moved by its length.
QByteArray asCollection(QByteArray ttf)
{
    constexpr quint32 header = 16;
    const int tables = qFromBigEndian<quint16>(ttf.constData() + 4);
    for (int i = 0; i < tables; ++i) {
        char *offset = ttf.data() + 12 + 16 * i + 8;
        qToBigEndian<quint32>(qFromBigEndian<quint32>(offset) + header, offset);
    }
    QByteArray collection("ttcf\x00\x01\x00\x00\x00\x00\x00\x01", 12);
    collection.append(QByteArray(4, '\0'));
    qToBigEndian<quint32>(header, collection.data() + 12);
    return collection + ttf;
}

// The bytes this process has read from files so far (Linux's /proc/self/io); -1 where the system
// does not tell.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    return -1;
}

// The offsets where the segments of a PFB file begin (each behind a six-byte header).
QList<qsizetype> segmentBoundaries(const QByteArray &pfb)
{
    QList<qsizetype> offsets;
    qsizetype at = 0;
    while (at + 6 <= pfb.size() && uchar(pfb.at(at)) == 0x80 && uchar(pfb.at(at + 1)) != 3) {
        offsets << at << at + 6;
        at += 6 + qFromLittleEndian<quint32>(pfb.constData() + at + 2);
    }
    offsets << at;
    return offsets;
}

// The same Type 1 font in its ASCII form: text segments as they are, binary segments as hex.
QByteArray pfaFromPfb(const QByteArray &pfb)
{
    QByteArray pfa;
    qsizetype at = 0;
    while (at + 6 <= pfb.size() && uchar(pfb.at(at)) == 0x80) {
        const int type = uchar(pfb.at(at + 1));
        if (type == 3)
            break;
        const qsizetype length = qFromLittleEndian<quint32>(pfb.constData() + at + 2);
        const QByteArray segment = pfb.mid(at + 6, length);
        if (type == 1) {
            pfa += segment;
        } else {
            for (qsizetype i = 0; i < segment.size(); i += 32)
                pfa += segment.mid(i, 32).toHex() + '\n';
        }
        at += 6 + length;
    }
    return pfa;
}

QByteArray bitFlipped(QByteArray bytes, int flips, qsizetype region, QRandomGenerator &random)
{
    const int range = int(std::min(region, bytes.size()));
    for (int i = 0; i < flips; ++i) {
        const int at = random.bounded(range);
        bytes[at] = char(uchar(bytes.at(at)) ^ (1u << random.bounded(8)));
    }
    return bytes;
}

// The file cut into blocks that are put back in another order, the first block left in place
// when keepHeader is set so that the parser gets past the header.
QByteArray blockShuffled(const QByteArray &bytes, qsizetype blockSize, bool keepHeader,
                         QRandomGenerator &random)
{
    QList<QByteArray> blocks;
    for (qsizetype at = 0; at < bytes.size(); at += blockSize)
        blocks << bytes.mid(at, blockSize);
    std::shuffle(blocks.begin() + (keepHeader ? 1 : 0), blocks.end(), random);
    return blocks.join();
}

// A font made into damaged copies, with the boundaries worth cutting it at.
struct FontSource
{
    const char *stem;
    QStringList suffixes;
    QByteArray bytes;
    QList<qsizetype> boundaries;
    int flipCopies;
    int shuffleCopies;
};

// Writes the damaged copies of the installed fonts and the random files into the folder and
// returns their names. Every accepted suffix occurs.
QStringList writeDamagedFiles(const QDir &dir, QRandomGenerator &random)
{
    QStringList names;
    auto add = [&](const QString &name, const QByteArray &bytes) {
        if (writeFile(dir.filePath(name), bytes))
            names << name;
    };

    const QByteArray ttf = readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF));
    const QByteArray pfb = readFile(QStringLiteral(QUIBRON_TEST_FONT_PFB));
    const QByteArray pfa = pfaFromPfb(pfb);
    const FontSource sources[] = {
        {"ttf", {"ttf", "TTF", "bin", "BIN"}, ttf, tableBoundaries(ttf), 6, 3},
        {"pfb", {"pfb", "PFB"}, pfb, segmentBoundaries(pfb), 5, 2},
        {"pfa", {"pfa", "PFA"}, pfa, {}, 2, 1},
    };
    for (const FontSource &source : sources) {
        const qsizetype size = source.bytes.size();
        if (size == 0)
            continue;
        std::set<qsizetype> lengths = {1, 2, 3, 4, 6, 11, 12, 13, 28, 100, size - 2, size - 1};
        for (qsizetype length = 16; length < size; length *= 2)
            lengths.insert(length);
        for (const qsizetype boundary : source.boundaries) {
            lengths.insert(boundary - 1);
            lengths.insert(boundary);
            lengths.insert(boundary + 1);
        }
        for (int i = 0; i < 20; ++i)
            lengths.insert(random.bounded(qint64(1), qint64(size)));
        int index = 0;
        for (const qsizetype length : lengths) {
            if (length <= 0 || length >= size)
                continue;
            const QString &suffix = source.suffixes.at(index++ % source.suffixes.size());
            add(QString::asprintf("%s-cut-%07lld.", source.stem, qlonglong(length)) + suffix,
                source.bytes.left(length));
        }

        for (const int flips : {1, 4, 16, 64, 256}) {
            for (const qsizetype region : {qsizetype(1024), size}) {
                for (int copy = 0; copy < source.flipCopies; ++copy) {
                    const QString &suffix = source.suffixes.at(copy % source.suffixes.size());
                    add(QString::asprintf("%s-flip-%03d-%s-%d.", source.stem, flips,
                                          region == size ? "anywhere" : "header", copy) +
                            suffix,
                        bitFlipped(source.bytes, flips, region, random));
                }
            }
        }

        for (const qsizetype block : {qsizetype(256), qsizetype(4096), qsizetype(16384)}) {
            for (const bool keepHeader : {true, false}) {
                for (int copy = 0; copy < source.shuffleCopies; ++copy) {
                    add(QString::asprintf("%s-shuffle-%05lld-%s-%d.", source.stem, qlonglong(block),
                                          keepHeader ? "header" : "all", copy) +
                            source.suffixes.first(),
                        blockShuffled(source.bytes, block, keepHeader, random));
                }
            }
        }
    }

    // Noise, bare and behind the first bytes of each format, so that the parsers go past their
    // first check.
    const QStringList allSuffixes = QStringLiteral("ttf,bin,TTF,BIN,pfa,pfb,PFA,PFB").split(',');
    for (int i = 0; i < 16; ++i) {
        add(QString::asprintf("random-%02d.", i) + allSuffixes.at(i % allSuffixes.size()),
            randomBytes(random.bounded(1, 65536), random));
    }
    const struct
    {
        const char *suffix;
        QByteArray magic;
    } magics[] = {
        {"ttf", QByteArray("\x00\x01\x00\x00\x00\x0c", 6)},
        {"ttf", QByteArray("OTTO\x00\x0c", 6)},
        {"pfb", QByteArray("\x80\x01\xff\xff\x00\x00", 6)},
        {"pfa", QByteArray("%!PS-AdobeFont-1.0: Hostile 001.000\n")},
    };
    for (const auto &magic : magics) {
        for (int copy = 0; copy < 4; ++copy) {
            add(QString::asprintf("magic-%s-%d.", magic.magic.left(4).toHex().constData(), copy) +
                    QLatin1String(magic.suffix),
                magic.magic + randomBytes(random.bounded(16, 8192), random));
        }
    }
    return names;
}

// Entries that are no ordinary font file, or ordinary ones under names that break naive code.
enum class Maker
{
    FontCopy,
    Type1Copy,
    ZeroByte,
    Directory,
    Fifo,
    LinkToFifo,
    DanglingLink,
    LinkLoop,
    LinkToDevZero,
    LinkToFont,
    LinkToFolder,
    SparseAfterFont,
    SparseNothing,
};

// Makes the entry in the folder; false when this platform cannot make it.
bool makeEntry(const QDir &dir, Maker maker, const QString &name)
{
    const QString path = dir.filePath(name);
    switch (maker) {
    case Maker::FontCopy:
        return QFile::copy(QStringLiteral(QUIBRON_TEST_FONT_TTF), path);
    case Maker::Type1Copy:
        return QFile::copy(QStringLiteral(QUIBRON_TEST_FONT_PFB), path);
    case Maker::ZeroByte:
        return writeFile(path, QByteArray());
    case Maker::Directory:
        return dir.mkdir(name);
    case Maker::Fifo:
        return makeFifo(path);
#ifdef Q_OS_UNIX
    case Maker::LinkToFifo:
        return makeFifo(dir.filePath(QStringLiteral("pipe"))) &&
               QFile::link(dir.filePath(QStringLiteral("pipe")), path);
    case Maker::DanglingLink:
        return QFile::link(dir.filePath(QStringLiteral("missing.ttf")), path);
    case Maker::LinkLoop:
        return QFile::link(dir.filePath(name + QStringLiteral(".pfb")), path) &&
               QFile::link(path, dir.filePath(name + QStringLiteral(".pfb")));
    case Maker::LinkToDevZero:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case Maker::LinkToFont:
        return QFile::link(QStringLiteral(QUIBRON_TEST_FONT_TTF), path);
    case Maker::LinkToFolder:
        return QFile::link(dir.absolutePath(), path);
#else
    case Maker::LinkToFifo:
    case Maker::DanglingLink:
    case Maker::LinkLoop:
    case Maker::LinkToDevZero:
    case Maker::LinkToFont:
    case Maker::LinkToFolder:
        return false;
#endif
    case Maker::SparseAfterFont: {
        QFile file(path);
        return QFile::copy(QStringLiteral(QUIBRON_TEST_FONT_TTF), path) && file.resize(sparseSize);
    }
    case Maker::SparseNothing: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(sparseSize);
    }
    }
    return false;
}

enum class Drawing
{
    Draws,
    Reports
};

struct SpecialEntry
{
    const char *row;
    Maker maker;
    QString name;
    bool listed;
    bool readable;
    Drawing drawing;
};

QList<SpecialEntry> specialEntries()
{
    return {
        {"zero-byte file", Maker::ZeroByte, QStringLiteral("empty.ttf"), true, false,
         Drawing::Reports},
        {"directory with a font suffix", Maker::Directory, QStringLiteral("x.ttf"), true, false,
         Drawing::Reports},
        // Qt counts a pipe as a system entry and leaves it out of the listing; drawing it
        // stands for a font file that another program replaced after the listing.
        {"FIFO with a font suffix", Maker::Fifo, QStringLiteral("y.ttf"), false, false,
         Drawing::Reports},
        {"symlink to a FIFO", Maker::LinkToFifo, QStringLiteral("to-pipe.ttf"), true, false,
         Drawing::Reports},
        {"dangling symlink", Maker::DanglingLink, QStringLiteral("dangling.ttf"), false, false,
         Drawing::Reports},
        {"symlink loop", Maker::LinkLoop, QStringLiteral("loop.pfb"), false, false,
         Drawing::Reports},
        {"symlink to /dev/zero", Maker::LinkToDevZero, QStringLiteral("zero.pfb"), true, false,
         Drawing::Reports},
        {"symlink to a folder", Maker::LinkToFolder, QStringLiteral("here.TTF"), true, false,
         Drawing::Reports},
        {"symlink to a font", Maker::LinkToFont, QStringLiteral("linked.ttf"), true, true,
         Drawing::Draws},
        {"sparse 2 GiB after a font", Maker::SparseAfterFont, QStringLiteral("sparse.ttf"), true,
         true, Drawing::Draws},
        {"sparse 2 GiB of nothing", Maker::SparseNothing, QStringLiteral("sparse.pfb"), true, false,
         Drawing::Reports},
        {"name with spaces", Maker::FontCopy, QStringLiteral("  two  spaces .ttf"), true, true,
         Drawing::Draws},
        {"name with percent signs", Maker::FontCopy, QStringLiteral("100% %1%2 %s%n.ttf"), true,
         true, Drawing::Draws},
        // GD takes ";" for a separator between font names; it is handed a private copy of the
        // font, whose name holds none.
        {"name with a semicolon", Maker::FontCopy, QStringLiteral("semi;colon.ttf"), true, true,
         Drawing::Draws},
        {"name with quotes", Maker::Type1Copy, QStringLiteral("it's \"quoted\".pfb"), true, true,
         Drawing::Draws},
        {"name with a backslash and a colon", Maker::FontCopy, QStringLiteral("back\\slash:c.bin"),
         true, true, Drawing::Draws},
        {"name with an ampersand", Maker::FontCopy, QStringLiteral("R&D & #65 &.ttf"), true, true,
         Drawing::Draws},
        {"name with a line feed", Maker::FontCopy, QStringLiteral("line\nfeed.ttf"), true, true,
         Drawing::Draws},
        {"Cyrillic name", Maker::FontCopy, QStringLiteral("Шрифт.ttf"), true, true, Drawing::Draws},
        {"Japanese name", Maker::Type1Copy, QStringLiteral("フォント.pfb"), true, true,
         Drawing::Draws},
        {"name outside the BMP", Maker::FontCopy, QStringLiteral("emoji 😀.TTF"), true, true,
         Drawing::Draws},
        {"longest name", Maker::FontCopy, QString(251, QLatin1Char('n')) + QStringLiteral(".ttf"),
         true, true, Drawing::Draws},
    };
}

// The path that fill gives an entry of the folder.
QString listedPath(const QDir &dir, const QString &name)
{
    return QDir::toNativeSeparators(dir.path() + QLatin1Char('/') + name);
}

// True when GD's text shows in the first line of the view, not only the white background.
bool firstLineHasInk(SampleView &view)
{
    const QImage image = view.viewport()->grab(QRect(0, 0, 400, 70)).toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 96)
                return true;
        }
    }
    return false;
}

} // namespace

class TestHostile : public QObject
{
    Q_OBJECT

public:
    TestHostile() : watchdog(std::chrono::seconds(120)) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void specialEntryIsListedAndDrawnSafely_data();
    void specialEntryIsListedAndDrawnSafely();
    void hostileFolderIsListedWhole();
    void unreadableEntryIsListedWithoutBeingRead_data();
    void unreadableEntryIsListedWithoutBeingRead();
    void everyDamagedFileDrawsOrReports_data();
    void everyDamagedFileDrawsOrReports();
    void temporaryCopyOnlyInAWritableFolder_data();
    void temporaryCopyOnlyInAWritableFolder();

private:
    // Draws the sample in the font file and checks what every drawing must do; gives the number
    // of chunks that reported through error (none: the sample was drawn).
    void draw(const QString &path, qsizetype &reportedChunks);

    Watchdog watchdog;
    QTemporaryDir temporary;
    QDir hostileDir;
    QStringList damagedNames;
    QSet<QString> listedSpecialNames;
    SampleView *view = nullptr;
    int entriesTried = 0;
    int drawings = 0;
    int drawn = 0;
    int reported = 0;
    int readableDamaged = 0;
};

void TestHostile::initTestCase()
{
    QUIBRON_REQUIRE_FONT_FILES();
    setApplicationIdentity();
    QVERIFY(temporary.isValid());
    {
        // Every line, the hostile names in it included, goes to a log file of the test's own.
        Trace::Settings settings = traceState().settings();
        settings.tracefile = temporary.filePath(QStringLiteral("trace"));
        settings.tracestatus = QStringLiteral("logall");
        traceState().setSettings(settings);
    }

    watchdog.arm("making the hostile folder");
    // Its own name holds a space, a percent sign and characters outside Latin-1 as well.
    QVERIFY(QDir(temporary.path()).mkdir(QStringLiteral("hostile % folder ü Ж")));
    hostileDir.setPath(temporary.filePath(QStringLiteral("hostile % folder ü Ж")));
    QRandomGenerator random(seed);
    damagedNames = writeDamagedFiles(hostileDir, random);
    QVERIFY(damagedNames.size() > 300);
    for (const SpecialEntry &entry : specialEntries()) {
        if (makeEntry(hostileDir, entry.maker, entry.name) && entry.listed)
            listedSpecialNames.insert(entry.name);
    }
    watchdog.disarm();

    view = new SampleView;
    view->resize(640, 480);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
}

void TestHostile::init()
{
    watchdog.armForCurrentTest();
}

void TestHostile::cleanup()
{
    watchdog.disarm();
}

void TestHostile::cleanupTestCase()
{
    delete view;
    {
        Trace::Settings settings = traceState().settings();
        settings.tracestatus = QStringLiteral("off");
        traceState().setSettings(settings);
    }
    qInfo("entries tried: %d (%lld damaged files); drawings: %d, drawn %d, reported %d; "
          "damaged files that FreeType opened: %d",
          entriesTried, qlonglong(damagedNames.size()), drawings, drawn, reported, readableDamaged);
}

void TestHostile::draw(const QString &path, qsizetype &reportedChunks)
{
    QSignalSpy errors(view, &SampleView::error);
    view->clear();
    view->setFontPath(path);
    view->setPlainText(sampleText);
    view->viewport()->repaint();
    ++drawings;

    // A chunk that fails says so once; nothing changes what the view shows next.
    const qsizetype chunks = ChunkRenderer::chunksOf(sampleText).size();
    // A damaged font may fail for some characters only, so some chunks may draw and some not.
    reportedChunks = errors.size();
    ++(errors.isEmpty() ? drawn : reported);
    QVERIFY2(errors.size() <= chunks, qPrintable(QString::number(errors.size())));
    for (const QList<QVariant> &arguments : std::as_const(errors))
        QVERIFY(!arguments.at(0).toString().isEmpty());
    QCOMPARE(view->fontPath(), path);
    QCOMPARE(view->toPlainText(), sampleText);
}

void TestHostile::specialEntryIsListedAndDrawnSafely_data()
{
    QTest::addColumn<int>("maker");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("drawing");
    for (const SpecialEntry &entry : specialEntries()) {
        QTest::newRow(entry.row) << int(entry.maker) << entry.name << entry.listed << entry.readable
                                 << int(entry.drawing);
    }
}

// Each entry alone in a folder of its own, so that a hang or a crash names its entry.
void TestHostile::specialEntryIsListedAndDrawnSafely()
{
    QFETCH(int, maker);
    QFETCH(QString, name);
    QFETCH(bool, listed);
    QFETCH(bool, readable);
    QFETCH(int, drawing);

    QTemporaryDir folder(temporary.filePath(QStringLiteral("entry-XXXXXX")));
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    if (!makeEntry(dir, Maker(maker), name))
        QSKIP("This platform cannot make such an entry");
    ++entriesTried;

    FontListWidget list;
    list.fill(dir.path());
    QCOMPARE(list.count(), 1);
    const QListWidgetItem *item = list.item(0);
    if (listed) {
        QCOMPARE(item->data(FontListWidget::FontPathRole).toString(), listedPath(dir, name));
        QCOMPARE(item->toolTip(), name);
        // A face shows as family->style; an unreadable entry is listed under its own name.
        QCOMPARE(item->text().contains(QLatin1String("->")), readable);
    } else {
        QVERIFY2(item->data(FontListWidget::FontPathRole).toString().isEmpty(),
                 qPrintable(item->text()));
    }

    if (Maker(maker) == Maker::SparseAfterFont && RegularFile::isPortableBuild())
        QSKIP("the build with Qt alone counts the holes as data, so the copy GD draws from is "
              "refused as too large");
    qsizetype reportedChunks = 0;
    draw(listedPath(dir, name), reportedChunks);
    if (QTest::currentTestFailed())
        return;
    if (Drawing(drawing) == Drawing::Draws) {
        QCOMPARE(reportedChunks, 0);
        QVERIFY(firstLineHasInk(*view));
    } else {
        // Nothing here is a font: every chunk fails.
        QCOMPARE(reportedChunks, ChunkRenderer::chunksOf(sampleText).size());
    }
}

void TestHostile::unreadableEntryIsListedWithoutBeingRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("decoy");
    // FreeType's error for the entry; 0 for whatever error FreeType gives, -1 when the face may
    // open as well.
    QTest::addColumn<int>("error");

    const QByteArray pfa("%!PS-AdobeFont-1.0: Foo 001\n");
    const qint64 fourGiB = qint64(4) << 30;
    const qint64 pastBound = FontFileLimits::maxType1Size + 1;
    const int unknown = FT_Err_Unknown_File_Format;
    // Sparse: FreeType would read all of it, for seconds and gigabytes, before giving up.
    QTest::newRow("4 GiB PFA") << QStringLiteral("ps.pfa") << pfa << fourGiB << QString()
                               << int(FT_Err_Array_Too_Large);
    QTest::newRow("4 GiB PFA named .ttf")
        << QStringLiteral("ps.ttf") << pfa << fourGiB << QString() << int(FT_Err_Array_Too_Large);
    QTest::newRow("4 GiB FontType1")
        << QStringLiteral("ft.PFA") << QByteArray("%!FontType1-1.0: Foo 001\n") << fourGiB
        << QString() << int(FT_Err_Array_Too_Large);
    QTest::newRow("real PFB grown past the bound")
        << QStringLiteral("grown.pfb") << readFile(QStringLiteral(QUIBRON_TEST_FONT_PFB))
        << pastBound << QString() << int(FT_Err_Array_Too_Large);
    // FreeType would reserve the 4 GiB that the first segment claims before finding it missing.
    QTest::newRow("PFB whose first segment claims 4 GiB")
        << QStringLiteral("segment.pfb")
        << QByteArray("\x80\x01\xff\xff\xff\xff%!PS-AdobeFont-1.0: Foo 001\n") << qint64(34)
        << QString() << int(FT_Err_Unknown_File_Format);
    // Formats that FreeType reads (or inflates) whole, which no accepted suffix stands for.
    QTest::newRow("4 GiB Type 42")
        << QStringLiteral("t42.ttf") << QByteArray("%!PS-TrueTypeFont-1.0-2.0\n") << fourGiB
        << QString() << unknown;
    QTest::newRow("4 GiB FontType42")
        << QStringLiteral("t42.pfa") << QByteArray("%!FontType42-1.0: Foo\n") << fourGiB
        << QString() << unknown;
    QTest::newRow("4 GiB CID-keyed font")
        << QStringLiteral("cid.pfb") << QByteArray("%!PS-Adobe-3.0 Resource-CIDFont\n") << fourGiB
        << QString() << unknown;
    QTest::newRow("gzipped PCF named .ttf")
        << QStringLiteral("pcf.ttf") << QByteArray::fromHex("1f8b0800000000000003") << qint64(10)
        << QString() << unknown;
    QTest::newRow("zero-byte file")
        << QStringLiteral("empty.ttf") << QByteArray() << qint64(0) << QString() << unknown;
    // A sound table directory with one table stretched over a sparse file: FreeType reads these
    // tables whole when it opens the face, and turns `cvt ` into arrays of its own at every open
    // and for every size, so that neither the scan nor the paint opens a face of them. Just past
    // the bound, the face would open; far past it, it costs seconds and gigabytes a chunk.
    const QByteArray ttf = readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF));
    const qint64 justPast = FontFileLimits::maxFaceRead + ttf.size() + 4096;
    const int tooLarge = FT_Err_Array_Too_Large;
    const struct
    {
        const char *tag;
        qint64 size;
    } stretchedTables[] = {{"cmap", fourGiB},         {"kern", fourGiB},  {"fpgm", fourGiB},
                           {"cvt ", qint64(1) << 30}, {"cvt ", justPast}, {"prep", justPast}};
    for (const auto &table : stretchedTables) {
        const QByteArray stretched = withStretchedTable(ttf, table.tag, table.size);
        if (stretched.isEmpty())
            continue;
        const QString row = QStringLiteral("TrueType with %1 stretched to %2 bytes")
                                .arg(QLatin1String(table.tag))
                                .arg(table.size);
        QTest::newRow(qPrintable(row))
            << QStringLiteral("stretched.ttf") << stretched << table.size << QString() << tooLarge;
        QTest::newRow(qPrintable(row + QStringLiteral(", as a collection")))
            << QStringLiteral("stretched.ttf") << asCollection(stretched) << table.size << QString()
            << tooLarge;
    }
    // Given a path, FreeType looks for a Macintosh resource fork in files beside a file it
    // cannot read, and a FIFO there would hold it for good.
    QTest::newRow("FIFO as ._name beside a broken font")
        << QStringLiteral("b.ttf") << QByteArray("\0\1\0\0not a font") << qint64(14)
        << QStringLiteral("._b.ttf") << 0;
    QTest::newRow("FIFO as resource.frk/name beside a broken font")
        << QStringLiteral("b.ttf") << QByteArray("\0\1\0\0not a font") << qint64(14)
        << QStringLiteral("resource.frk/b.ttf") << 0;
}

// The scan lists the entry at once, reading no more of it than the bound on one face, and the
// sample view refuses it or draws it without reading it whole either.
void TestHostile::unreadableEntryIsListedWithoutBeingRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    QFETCH(qint64, size);
    QFETCH(QString, decoy);
    QFETCH(int, error);

    QTemporaryDir folder(temporary.filePath(QStringLiteral("entry-XXXXXX")));
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(start) == start.size());
        QVERIFY(file.resize(size));
    }
    if (!decoy.isEmpty()) {
        QVERIFY(dir.mkpath(QFileInfo(decoy).path()));
        if (!makeFifo(dir.filePath(decoy)))
            QSKIP("This platform has no named pipes");
    }

    ++entriesTried;
    const qint64 readBefore = bytesReadSoFar();
    const QList<FontEntry> entries = FontFolderScanner().scan(dir.path());
    const qint64 readAfter = bytesReadSoFar();
    if (readBefore >= 0 && readAfter >= 0)
        QVERIFY2(readAfter - readBefore <= FontFileLimits::maxFaceRead,
                 qPrintable(QString::number(readAfter - readBefore)));
    QCOMPARE(entries.size(), 1);
    if (error >= 0)
        QVERIFY(!entries.first().isReadable());
    if (error > 0)
        QCOMPARE(entries.first().openError, error);

    FontListWidget list;
    list.fill(dir.path());
    QCOMPARE(list.count(), 1);
    if (error >= 0)
        QCOMPARE(list.item(0)->text(), name + QStringLiteral(" (cannot be read)"));
    QCOMPARE(list.item(0)->data(FontListWidget::FontPathRole).toString(), listedPath(dir, name));

    qsizetype reportedChunks = 0;
    draw(listedPath(dir, name), reportedChunks);
    // What the scan refuses as too large is refused by the paint too, before GD opens it.
    if (error == FT_Err_Array_Too_Large)
        QCOMPARE(reportedChunks, ChunkRenderer::chunksOf(sampleText).size());
}

void TestHostile::hostileFolderIsListedWhole()
{
    FontListWidget list;
    list.fill(hostileDir.path());

    QSet<QString> expected(damagedNames.cbegin(), damagedNames.cend());
    expected += listedSpecialNames;
    QSet<QString> names;
    for (int row = 0; row < list.count(); ++row) {
        const QListWidgetItem *item = list.item(row);
        const QString name = item->toolTip();
        QVERIFY2(!names.contains(name), qPrintable(name));
        names.insert(name);
        QCOMPARE(item->data(FontListWidget::FontPathRole).toString(), listedPath(hostileDir, name));
        if (damagedNames.contains(name) && item->text().contains(QLatin1String("->")))
            ++readableDamaged;
    }
    QCOMPARE(names, expected);
    entriesTried += int(
        QDir(hostileDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

void TestHostile::everyDamagedFileDrawsOrReports_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &name : std::as_const(damagedNames))
        QTest::newRow(qPrintable(name)) << listedPath(hostileDir, name);
}

void TestHostile::everyDamagedFileDrawsOrReports()
{
    QFETCH(QString, path);
    qsizetype reportedChunks = 0;
    draw(path, reportedChunks);
}

void TestHostile::temporaryCopyOnlyInAWritableFolder_data()
{
    // What TMPDIR and XDG_RUNTIME_DIR name: "missing" (a folder that is not there), "root",
    // "file" (a regular file) or "fine" (a folder of the test's own).
    QTest::addColumn<QString>("tmpdir");
    QTest::addColumn<QString>("runtime");

    // Qt's temporary folder is then empty, and a copy made there went to the root folder.
    QTest::newRow("TMPDIR missing, runtime folder missing") << "missing"
                                                            << "missing";
    QTest::newRow("TMPDIR missing, runtime folder fine") << "missing"
                                                         << "fine";
    QTest::newRow("TMPDIR the root folder, runtime folder missing") << "root"
                                                                    << "missing";
    QTest::newRow("TMPDIR a file, runtime folder a file") << "file"
                                                          << "file";
    QTest::newRow("TMPDIR fine, runtime folder missing") << "fine"
                                                         << "missing";
}

// The private copy that GD draws from goes into a temporary file only where no memory file can be
// made (no /proc, or a system without memory files): that file must go into a folder that is
// there and this user can write in, never the root folder, whatever the environment names.
void TestHostile::temporaryCopyOnlyInAWritableFolder()
{
    QFETCH(QString, tmpdir);
    QFETCH(QString, runtime);

    QTemporaryDir scratch(temporary.filePath(QStringLiteral("tmp-XXXXXX")));
    QVERIFY(scratch.isValid());
    QVERIFY(writeFile(scratch.filePath(QStringLiteral("file")), "not a folder"));
    QVERIFY(QDir(scratch.path()).mkdir(QStringLiteral("own")));
    QFile::setPermissions(scratch.filePath(QStringLiteral("own")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto named = [&scratch](const QString &what) {
        if (what == QLatin1String("root"))
            return QDir::rootPath();
        if (what == QLatin1String("fine"))
            return scratch.filePath(QStringLiteral("own"));
        return scratch.filePath(what);
    };
    const EnvironmentOverride tmp("TMPDIR", named(tmpdir));
    const EnvironmentOverride run("XDG_RUNTIME_DIR", named(runtime));

    const QString folder = RegularFile::temporaryFolder();
    QVERIFY(!folder.isEmpty());
    const QFileInfo info(folder);
    QVERIFY2(info.isDir() && info.isWritable() && !QDir(folder).isRoot(), qPrintable(folder));

    RegularFile source(QStringLiteral(QUIBRON_TEST_FONT_TTF), RegularFile::Mode::Read);
    QVERIFY(source);
    const std::unique_ptr<RegularFile> copy =
        RegularFile::privateCopy(source, ChunkRenderer::maxFontData);
    QVERIFY(copy->isOpen());
    // A memory file where the system makes one; otherwise a file in that folder.
    if (!copy->path().startsWith(QLatin1String("/proc/")))
        QVERIFY2(copy->path().startsWith(folder + QLatin1Char('/')), qPrintable(copy->path()));
    QCOMPARE(readFile(copy->path()), readFile(QStringLiteral(QUIBRON_TEST_FONT_TTF)));
}

QUIBRON_TEST_MAIN(TestHostile)
#include "tst_hostile.moc"
