#include "sampleview/sampleview.h"
#include "tests/support/activewindow.h"
#include "tests/support/fixtures.h"
#include "tests/support/imagecompare.h"
#include "tests/support/shownsampleview.h"
#include "tests/support/testhome.h"

#include "core/render/chunkrenderer.h"
#include "images/imagedir.h"
#include "tests/support/notregularentry.h"
#include "tests/support/temporaryfolder.h"
#include "tests/support/testfiles.h"
#include "tests/support/tracecapture.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtEndian>
#include <QtTest>

#include <gd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Every line of the sample occupies a band this tall, from the top of the viewport down.
constexpr int bandHeight = 70;
const QSize mascotSize(200, 230);
const QString ttfFont = QStringLiteral(QUIBRON_TEST_FONT_TTF);

// One paint of the viewport, drawn into an image.
QImage drawing(SampleView &view)
{
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool isInk(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// The smallest rectangle holding every dark pixel of the area; empty when there is none.
QRect inkBounds(const QImage &image, const QRect &area)
{
    const QRect inside = area.intersected(image.rect());
    QRect bounds;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (isInk(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Band k of the sample, left of the column where the mascot stands.
QRect band(const QImage &image, int k)
{
    return QRect(0, k * bandHeight, image.width() - mascotSize.width(), bandHeight);
}

// The mascot at its natural size over the viewport's background, blended the way the view's
// grab blends it (the same pixmap onto an RGB32 image), so that it matches to the last bit on
// whatever CPU: a faded, shifted or missing mascot shows as a difference.
QImage mascotOver(const QColor &background)
{
    const QPixmap picture(imageDir + QStringLiteral("/quib200.png"));
    QImage image(picture.size(), QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, picture);
    return image;
}

QColor backgroundOf(const SampleView &view)
{
    return view.viewport()->palette().color(view.viewport()->backgroundRole());
}

// A copy of the TrueType font with another unitsPerEm in its head table, which scales every glyph
// by the quotient of the old and the new value. FreeType does not check the table's checksum.
QByteArray withUnitsPerEm(QByteArray ttf, quint16 unitsPerEm)
{
    const auto *bytes = reinterpret_cast<const uchar *>(ttf.constData());
    const int tables = qFromBigEndian<quint16>(bytes + 4);
    for (int i = 0; i < tables; ++i) {
        const uchar *entry = bytes + 12 + 16 * i;
        if (QByteArray(reinterpret_cast<const char *>(entry), 4) == "head") {
            const quint32 offset = qFromBigEndian<quint32>(entry + 8);
            qToBigEndian(unitsPerEm, ttf.data() + offset + 18);
            return ttf;
        }
    }
    return QByteArray();
}

} // namespace

class TestSampleView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chunkLayout_data();
    void chunkLayout();
    void chunkBoundaryKeepsCharacterWhole_data();
    void chunkBoundaryKeepsCharacterWhole();
    void chunksEndOnCharacterBoundaries();
    void unusableFontReportsEveryChunk();
    void fontPathWithSemicolonDrawsThatFont();
    void fontPathOutsideAscii();
    void noFontChosenDrawsOnlyMascot();
    void mascotInSmallViewport_data();
    void mascotInSmallViewport();
    void textOutsideLatin1_data();
    void textOutsideLatin1();
    void entitiesDrawnAsTyped_data();
    void entitiesDrawnAsTyped();
    void type1Font();
    void charactersOutsideBmp_data();
    void charactersOutsideBmp();
    void scrollingLeavesPicture_data();
    void scrollingLeavesPicture();
    void oversizedChunkIsRefused_data();
    void oversizedChunkIsRefused();
    void fontFileThatCannotBeDrawn_data();
    void fontFileThatCannotBeDrawn();
    void cannotOpenIsGdsOwnText();
    void onlyWhatChangesThePictureRepaints_data();
    void onlyWhatChangesThePictureRepaints();
};

void TestSampleView::initTestCase()
{
    QUIBRON_REQUIRE_FONT_FILES();
}

void TestSampleView::chunkLayout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("chunks");

    // Capitals only: no descender makes a line taller than its band.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPRSTUVWXYZ");
    QTest::newRow("0 characters") << QString() << QStringList{QString()};
    QTest::newRow("10 characters") << letters.left(10) << QStringList{QStringLiteral("ABCDEFGHIJ")};
    QTest::newRow("11 characters")
        << letters.left(11) << QStringList{QStringLiteral("ABCDEFGHIJ"), QStringLiteral("K")};
    QTest::newRow("20 characters")
        << letters.left(20)
        << QStringList{QStringLiteral("ABCDEFGHIJ"), QStringLiteral("KLMNOPRSTU")};
    QTest::newRow("25 characters")
        << letters
        << QStringList{QStringLiteral("ABCDEFGHIJ"), QStringLiteral("KLMNOPRSTU"),
                       QStringLiteral("VWXYZ")};
}

// Each band shows exactly what its chunk shows when drawn alone, and nothing follows the last.
void TestSampleView::chunkLayout()
{
    QFETCH(QString, text);
    QFETCH(QStringList, chunks);

    const auto view = shownView(ttfFont, text);
    QVERIFY(view);
    const auto single = shownView(ttfFont, QString());
    QVERIFY(single);
    QSignalSpy errors(view.get(), &SampleView::error);

    const TraceCapture fontData(QStringLiteral("font data: "));
    const QImage image = drawing(*view);
    QCOMPARE(fontData.lines(), QStringList(chunks.size(), QStringLiteral("font data: ") + ttfFont));

    for (int k = 0; k < chunks.size(); ++k) {
        const QRect area = band(image, k);
        if (chunks.at(k).isEmpty()) {
            QVERIFY(inkBounds(image, area).isEmpty());
            continue;
        }
        QVERIFY2(!inkBounds(image, area).isEmpty(), qPrintable(chunks.at(k)));
        single->setPlainText(chunks.at(k));
        const QImage alone = drawing(*single);
        QVERIFY2(largestDifference(image.copy(area), alone.copy(band(alone, 0))) == 0,
                 qPrintable(chunks.at(k)));
    }
    QVERIFY(inkBounds(image, band(image, int(chunks.size()))).isEmpty());
    QCOMPARE(errors.count(), 0);
}

void TestSampleView::chunkBoundaryKeepsCharacterWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("chunks");

    const QString face = QStringLiteral("\U0001F600");
    QTest::newRow("pair on the 10th and 11th unit, nothing after")
        << QStringLiteral("123456789") + face << QStringList{QStringLiteral("123456789") + face};
    QTest::newRow("pair on the 10th and 11th unit")
        << QStringLiteral("123456789") + face + QStringLiteral("ab")
        << QStringList{QStringLiteral("123456789") + face, QStringLiteral("ab")};
    QTest::newRow("pair inside the first chunk")
        << QStringLiteral("12345678") + face + QStringLiteral("xyz")
        << QStringList{QStringLiteral("12345678") + face, QStringLiteral("xyz")};
    QTest::newRow("pairs only") << face.repeated(6) << QStringList{face.repeated(5), face};
    QTest::newRow("pairs shifted by one")
        << QStringLiteral("a") + face.repeated(7)
        << QStringList{QStringLiteral("a") + face.repeated(5), face.repeated(2)};
    QTest::newRow("pair on the second boundary")
        << QStringLiteral("0123456789abcdefghi") + face + QStringLiteral("z")
        << QStringList{QStringLiteral("0123456789"), QStringLiteral("abcdefghi") + face,
                       QStringLiteral("z")};
    // A letter and its combining marks, a consonant and its vowel sign, stay on one line.
    QTest::newRow("combining acute as the 11th unit")
        << QStringLiteral("123456789e\u0301xyz")
        << QStringList{QStringLiteral("123456789e\u0301"), QStringLiteral("xyz")};
    QTest::newRow("two combining marks from the 11th unit")
        << QStringLiteral("123456789a\u0308\u0301b")
        << QStringList{QStringLiteral("123456789a\u0308\u0301"), QStringLiteral("b")};
    QTest::newRow("Devanagari vowel sign as the 11th unit")
        << QStringLiteral("\u0928\u092E\u0938\u094D\u0924\u0947 \u0928\u092E\u0915\u0940\u0928")
        << QStringList{
               QStringLiteral("\u0928\u092E\u0938\u094D\u0924\u0947 \u0928\u092E\u0915\u0940"),
               QStringLiteral("\u0928")};
    QTest::newRow("Thai tone mark and sara am from the 11th unit")
        << QStringLiteral("123456789\u0E19\u0E49\u0E33\u0E43")
        << QStringList{QStringLiteral("123456789\u0E19\u0E49\u0E33"), QStringLiteral("\u0E43")};
    QTest::newRow("mark at the 10th unit, boundary after it")
        << QStringLiteral("12345678e\u0301xyz")
        << QStringList{QStringLiteral("12345678e\u0301"), QStringLiteral("xyz")};
    QTest::newRow("carriage return and line feed across the boundary")
        << QStringLiteral("123456789\r\nab")
        << QStringList{QStringLiteral("123456789\r\n"), QStringLiteral("ab")};
}

void TestSampleView::chunkBoundaryKeepsCharacterWhole()
{
    QFETCH(QString, text);
    QFETCH(QStringList, chunks);

    QCOMPARE(ChunkRenderer::chunksOf(text), chunks);
}

// Over generated texts of letters, marks, vowel signs and surrogate pairs: the chunks hold the
// whole text in order, each ends on a character boundary, and each is as short as that allows
// (ten units, or the end of the character that the tenth unit falls inside).
void TestSampleView::chunksEndOnCharacterBoundaries()
{
    const QStringList pieces{
        QStringLiteral("a"),      QStringLiteral("\u0301"), QStringLiteral("\u0915"),
        QStringLiteral("\u093F"), QStringLiteral("\u094D"), QStringLiteral("\U0001F600"),
        QStringLiteral(" "),      QStringLiteral("\u0E49"), QStringLiteral("\n")};
    QRandomGenerator random(28);
    for (int round = 0; round < 500; ++round) {
        QString text;
        const int length = 1 + random.bounded(40);
        for (int i = 0; i < length; ++i)
            text += pieces.at(random.bounded(int(pieces.size())));
        const QStringList chunks = ChunkRenderer::chunksOf(text);
        QCOMPARE(chunks.join(QString()), text);
        QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
        qsizetype end = 0;
        for (const QString &chunk : chunks) {
            const qsizetype start = end;
            end += chunk.size();
            boundaries.setPosition(end);
            QVERIFY2(boundaries.isAtBoundary(), qPrintable(text));
            if (end == text.size())
                break;
            QVERIFY2(chunk.size() >= ChunkRenderer::chunkLength, qPrintable(text));
            // No boundary between the tenth unit and the chunk's end.
            for (qsizetype at = start + ChunkRenderer::chunkLength; at < end; ++at) {
                boundaries.setPosition(at);
                QVERIFY2(!boundaries.isAtBoundary(), qPrintable(text));
            }
        }
        QCOMPARE(end, text.size());
    }
}

// Every chunk fails on its own, paint after paint, and the mascot is drawn all the same.
void TestSampleView::unusableFontReportsEveryChunk()
{
    QUIBRON_TEMPORARY_FOLDER(folder);
    const QString path = folder.filePath(QStringLiteral("noise.ttf"));
    QRandomGenerator random(5);
    QVERIFY(writeFile(path, randomBytes(4096, random)));

    const auto view = shownView(path, QStringLiteral("The quick brown fox jumps over dogs"));
    QVERIFY(view);
    QCOMPARE(view->document()->toPlainText().size(), 35);
    QSignalSpy errors(view.get(), &SampleView::error);

    view->viewport()->repaint();
    QCOMPARE(errors.count(), 4);
    const QString message = errors.first().first().toString();
    QVERIFY(!message.isEmpty());
    for (const QList<QVariant> &emitted : errors)
        QCOMPARE(emitted.first().toString(), message);

    view->viewport()->repaint();
    QCOMPARE(errors.count(), 8);

    const QImage image = drawing(*view);
    for (int k = 0; k < 5; ++k)
        QVERIFY(inkBounds(image, band(image, k)).isEmpty());
    const QImage corner = image.copy(
        QRect(QPoint(image.width() - mascotSize.width(), image.height() - mascotSize.height()),
              mascotSize));
    QCOMPARE(largestDifference(corner, mascotOver(backgroundOf(*view))), 0);
}

// GD would take the part after a ";" in its font argument for another font to try; it is handed
// the private copy of the font instead, so the font at that path is drawn, and no other.
void TestSampleView::fontPathWithSemicolonDrawsThatFont()
{
    QUIBRON_TEMPORARY_FOLDER(folder);
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("a;b")));
    const QString path = folder.filePath(QStringLiteral("a;b/sans.ttf"));
    QVERIFY(QFile::copy(ttfFont, path));
    const QString text = QStringLiteral("ABCDEFGHIJKLMNOPRSTUVWXYZ");

    const auto view = shownView(path, text);
    QVERIFY(view);
    QSignalSpy errors(view.get(), &SampleView::error);
    const QImage image = drawing(*view);
    QCOMPARE(errors.count(), 0);
    const auto original = shownView(ttfFont, text);
    QVERIFY(original);
    QCOMPARE(image, drawing(*original));
    QVERIFY(!inkBounds(image, band(image, 2)).isEmpty());
}

void TestSampleView::fontPathOutsideAscii()
{
    QUIBRON_TEMPORARY_FOLDER(folder);
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Шрифты")));
    const QString path = folder.filePath(QStringLiteral("Шрифты/Écriture.ttf"));
    QVERIFY(QFile::copy(ttfFont, path));

    const auto view = shownView(path, QStringLiteral("ABC"));
    QVERIFY(view);
    QSignalSpy errors(view.get(), &SampleView::error);
    const QImage image = drawing(*view);
    QCOMPARE(errors.count(), 0);
    QVERIFY(!inkBounds(image, band(image, 0)).isEmpty());
}

// Before the first font is chosen nothing is drawn and nothing reported; the text that the
// document holds is not drawn by QTextEdit either.
void TestSampleView::noFontChosenDrawsOnlyMascot()
{
    const auto view = shownView(QString(), QStringLiteral("ABCDEFGHIJKLMNOPRSTUVWXYZ"));
    QVERIFY(view);
    QSignalSpy errors(view.get(), &SampleView::error);
    const TraceCapture fontData(QStringLiteral("font data: "));

    view->viewport()->repaint();
    const QImage image = drawing(*view);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(fontData.lines(), QStringList());

    const QRect mascotPlace(
        QPoint(image.width() - mascotSize.width(), image.height() - mascotSize.height()),
        mascotSize);
    QCOMPARE(largestDifference(image.copy(mascotPlace), mascotOver(backgroundOf(*view))), 0);
    QImage outside = image;
    QPainter(&outside).fillRect(mascotPlace, Qt::white);
    QVERIFY(inkBounds(outside, outside.rect()).isEmpty());
}

void TestSampleView::mascotInSmallViewport_data()
{
    QTest::addColumn<QSize>("viewport");

    QTest::newRow("smaller both ways") << QSize(120, 90);
    QTest::newRow("one pixel short both ways") << QSize(199, 229);
    QTest::newRow("narrower only") << QSize(80, 400);
    QTest::newRow("lower only") << QSize(400, 60);
}

// The picture keeps its bottom-right corner on the viewport's; what lies left of or above
// the viewport is cut away.
void TestSampleView::mascotInSmallViewport()
{
    QFETCH(QSize, viewport);

    const auto view = shownView(QString(), QString(), QSize(600, 600));
    QVERIFY(view);
    view->resize(view->size() - view->viewport()->size() + viewport);
    QCoreApplication::processEvents();
    QCOMPARE(view->viewport()->size(), viewport);

    const QImage image = drawing(*view);
    const QColor background = backgroundOf(*view);
    QImage expected(viewport, QImage::Format_RGB32);
    expected.fill(background);
    const QImage mascot = mascotOver(background);
    const QRect visible(QPoint(std::max(0, mascotSize.width() - viewport.width()),
                               std::max(0, mascotSize.height() - viewport.height())),
                        mascot.rect().bottomRight());
    QPainter(&expected).drawImage(viewport.width() - visible.width(),
                                  viewport.height() - visible.height(), mascot.copy(visible));
    QCOMPARE(largestDifference(image, expected), 0);
}

void TestSampleView::textOutsideLatin1_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("Cyrillic") << QStringLiteral("Привет");
    QTest::newRow("Greek") << QStringLiteral("Καλημέρα");
}

// Each character reaches GD as itself, not as the "?" of a narrowing conversion.
void TestSampleView::textOutsideLatin1()
{
    QFETCH(QString, text);

    const auto view = shownView(ttfFont, text);
    QVERIFY(view);
    QSignalSpy errors(view.get(), &SampleView::error);
    const QImage shown = drawing(*view);
    view->setPlainText(QString(text.size(), QLatin1Char('?')));
    const QImage questionMarks = drawing(*view);

    QCOMPARE(errors.count(), 0);
    QVERIFY(!inkBounds(shown, band(shown, 0)).isEmpty());
    QVERIFY(largestDifference(shown.copy(band(shown, 0)),
                              questionMarks.copy(band(questionMarks, 0))) > 0);
}

void TestSampleView::entitiesDrawnAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("decoded");

    QTest::newRow("named") << QStringLiteral("&amp;") << QStringLiteral("&");
    QTest::newRow("less than") << QStringLiteral("&lt;") << QStringLiteral("<");
    QTest::newRow("decimal") << QStringLiteral("&#169;") << QStringLiteral("©");
    QTest::newRow("hexadecimal") << QStringLiteral("&#x41;") << QStringLiteral("A");
}

// A character reference is drawn as the characters typed, several glyphs wide, not as the one
// character it names.
void TestSampleView::entitiesDrawnAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, decoded);

    const auto view = shownView(ttfFont, typed);
    QVERIFY(view);
    QSignalSpy errors(view.get(), &SampleView::error);
    const QImage typedImage = drawing(*view);
    view->setPlainText(decoded);
    const QImage decodedImage = drawing(*view);

    QCOMPARE(errors.count(), 0);
    const QRect typedInk = inkBounds(typedImage, band(typedImage, 0));
    const QRect decodedInk = inkBounds(decodedImage, band(decodedImage, 0));
    QVERIFY(!decodedInk.isEmpty());
    QVERIFY2(
        typedInk.width() > 2 * decodedInk.width(),
        qPrintable(
            QStringLiteral("%1 wide against %2").arg(typedInk.width()).arg(decodedInk.width())));
}

void TestSampleView::type1Font()
{
    const QString path = QStringLiteral(QUIBRON_TEST_FONT_PFB);
    const auto view = shownView(path, QStringLiteral("Hello"));
    QVERIFY(view);
    QSignalSpy errors(view.get(), &SampleView::error);
    const QImage image = drawing(*view);
    QCOMPARE(errors.count(), 0);
    QVERIFY(!inkBounds(image, band(image, 0)).isEmpty());
    QVERIFY(inkBounds(image, band(image, 1)).isEmpty());
}

void TestSampleView::charactersOutsideBmp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marked");

    const QString mark(QChar::ReplacementCharacter);
    QTest::newRow("emoji") << QStringLiteral("\U0001F600") << mark;
    QTest::newRow("mathematical letter, in the font") << QStringLiteral("\U0001D538") << mark;
    QTest::newRow("among letters, two pairs")
        << QStringLiteral("A\U0001D538B\U0001F600C")
        << QStringLiteral("A") + mark + QStringLiteral("B") + mark + QStringLiteral("C");
    QTest::newRow("lone high surrogate")
        << QStringLiteral("A") + QChar(0xD83D) + QStringLiteral("B")
        << QStringLiteral("A") + mark + QStringLiteral("B");
    QTest::newRow("lone low surrogate")
        << QStringLiteral("A") + QChar(0xDE00) << QStringLiteral("A") + mark;
    QTest::newRow("halves swapped") << QString(QChar(0xDE00)) + QChar(0xD83D) << mark + mark;
}

// A character GD cannot decode is drawn as one replacement mark, never as the Latin-1 letters
// of its UTF-8 bytes.
void TestSampleView::charactersOutsideBmp()
{
    QFETCH(QString, text);
    QFETCH(QString, marked);

    const auto view = shownView(ttfFont, text);
    QVERIFY(view);
    QSignalSpy errors(view.get(), &SampleView::error);
    const QImage shown = drawing(*view);
    view->setPlainText(marked);
    const QImage withMarks = drawing(*view);
    view->setPlainText(QString::fromLatin1(text.toUtf8()));
    const QImage asBytes = drawing(*view);

    QCOMPARE(errors.count(), 0);
    QVERIFY(!inkBounds(shown, band(shown, 0)).isEmpty());
    // The same bytes reach GD: the same pixels in the grabbed format.
    QCOMPARE(shown, withMarks);
    QVERIFY(largestDifference(shown.copy(band(shown, 0)), asBytes.copy(band(asBytes, 0))) > 0);
}

void TestSampleView::scrollingLeavesPicture_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("wheel") << QStringLiteral("wheel");
    QTest::newRow("page down") << QStringLiteral("page down");
    QTest::newRow("arrow down") << QStringLiteral("arrow down");
}

// The document behind the picture is never shown, so moving through it must neither offer a
// scroll bar nor shift what the paint drew. The picture is taken from what the screen shows, where
// a scroll would have moved pixels; a grab of the widget would paint it afresh.
void TestSampleView::scrollingLeavesPicture()
{
    QFETCH(QString, how);

    // Far more lines than the view shows, with a letter of each band in its first chunk.
    QString text;
    for (int line = 0; line < 60; ++line)
        text += QString(9, QLatin1Char('A' + line % 26)) + QLatin1Char('\n');
    const auto view = shownView(ttfFont, text, QSize(500, 300));
    QVERIFY(view);
    view->setReadOnly(true);
    view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    view->setFocus();
    QCoreApplication::processEvents();
    QScreen *screen = view->screen();
    const auto onScreen = [&] {
        QCoreApplication::processEvents();
        const QPoint corner = view->viewport()->mapToGlobal(QPoint(0, 0));
        return screen
            ->grabWindow(0, corner.x(), corner.y(), view->viewport()->width(),
                         view->viewport()->height())
            .toImage();
    };
    const QImage before = onScreen();
    QVERIFY(!inkBounds(before.convertToFormat(QImage::Format_RGB32), band(before, 0)).isEmpty());

    if (how == QLatin1String("wheel")) {
        for (int step = 0; step < 3; ++step) {
            const QPointF at(100, 100);
            QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(view->viewport(), &wheel);
        }
    } else if (how == QLatin1String("page down")) {
        QTest::keyClick(view.get(), Qt::Key_PageDown);
        QTest::keyClick(view.get(), Qt::Key_PageDown);
    } else {
        for (int step = 0; step < 3; ++step)
            QTest::keyClick(view.get(), Qt::Key_Down);
    }
    const QImage after = onScreen();

    QCOMPARE(after, before);
    QVERIFY(!view->verticalScrollBar()->isVisible());
    QVERIFY(!view->horizontalScrollBar()->isVisible());
}

void TestSampleView::oversizedChunkIsRefused_data()
{
    QTest::addColumn<int>("unitsPerEm");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("drawn");

    // DejaVu Sans has 2048 units per em: 16 makes glyphs 128 times as large (a chunk of ten
    // letters some 42,000 x 5,000 pixels), 64 makes them 32 times (too large in area only),
    // 256 eight times, still in bounds.
    QTest::newRow("16 units, ten letters") << 16 << QStringLiteral("ABCDEFGHIJKLMNOPRSTU") << false;
    QTest::newRow("16 units, one letter, too high") << 16 << QStringLiteral("A") << false;
    QTest::newRow("64 units, too large in area") << 64 << QStringLiteral("ABCDEFGHIJ") << false;
    QTest::newRow("256 units") << 256 << QStringLiteral("AB") << true;
}

// A chunk larger than any view could show is not drawn and says so, once per chunk; it does not
// build an image of hundreds of megabytes first.
void TestSampleView::oversizedChunkIsRefused()
{
    QFETCH(int, unitsPerEm);
    QFETCH(QString, text);
    QFETCH(bool, drawn);

    QUIBRON_TEMPORARY_FOLDER(folder);
    const QString path = folder.filePath(QStringLiteral("scaled.ttf"));
    const QByteArray scaled = withUnitsPerEm(readFile(ttfFont), quint16(unitsPerEm));
    QVERIFY(!scaled.isEmpty());
    QVERIFY(writeFile(path, scaled));

    const auto view = shownView(path, text);
    QVERIFY(view);
    QSignalSpy errors(view.get(), &SampleView::error);
    const QImage image = drawing(*view);
    const qsizetype chunks = ChunkRenderer::chunksOf(text).size();
    if (drawn) {
        QCOMPARE(errors.count(), 0);
        QVERIFY(!inkBounds(image, band(image, 0)).isEmpty());
        return;
    }
    QCOMPARE(errors.count(), chunks);
    for (const QList<QVariant> &emitted : std::as_const(errors))
        QCOMPARE(emitted.first().toString(), QStringLiteral("The sample is too large to draw."));
    QImage outside = image;
    QPainter(&outside).fillRect(
        QRect(QPoint(image.width() - mascotSize.width(), image.height() - mascotSize.height()),
              mascotSize),
        Qt::white);
    QVERIFY(inkBounds(outside, outside.rect()).isEmpty());
}

void TestSampleView::fontFileThatCannotBeDrawn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    const QString notRegular =
        QStringLiteral("The font file %1 cannot be drawn: it is not a regular file.");
    const QString gdCannotOpen = QString::fromLatin1(ChunkRenderer::gdCannotOpenFont);
    QTest::newRow("file that vanished") << QStringLiteral("vanished") << gdCannotOpen;
    QTest::newRow("folder") << QStringLiteral("folder") << notRegular;
#ifdef Q_OS_UNIX
    QTest::newRow("named pipe") << QStringLiteral("pipe") << notRegular;
    QTest::newRow("link to a named pipe") << QStringLiteral("linked pipe") << notRegular;
    QTest::newRow("dangling link") << QStringLiteral("dangling") << gdCannotOpen;
#endif
    QTest::newRow("sparse 4 GiB behind a Type 1 header")
        << QStringLiteral("huge type 1")
        << QStringLiteral("The font file %1 cannot be drawn: it is larger than any Type 1 font.");
}

// What stands at the font's path is no font to draw: every chunk says why, in the program's
// words for what it found, or in GD's for a file that cannot be opened at all.
void TestSampleView::fontFileThatCannotBeDrawn()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    QUIBRON_TEMPORARY_FOLDER(folder);
    const QString path = folder.filePath(QStringLiteral("font.pfa"));
    if (kind == QLatin1String("vanished")) {
        QVERIFY(QFile::copy(ttfFont, path));
        QVERIFY(QFile::remove(path));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(makeNotRegularEntry(NotRegularEntry::Folder, path));
    } else if (kind == QLatin1String("pipe")) {
        QVERIFY(makeNotRegularEntry(NotRegularEntry::Fifo, path));
    } else if (kind == QLatin1String("linked pipe")) {
        QVERIFY(makeNotRegularEntry(NotRegularEntry::LinkToFifo, path));
    } else if (kind == QLatin1String("dangling")) {
        QVERIFY(makeNotRegularEntry(NotRegularEntry::DanglingLink, path));
    } else {
        // The size costs no disk: all but the header is a hole.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("%!PS-AdobeFont-1.0: Foo 001\n") > 0);
        QVERIFY(file.resize(qint64(4) << 30));
    }

    const QString text = QStringLiteral("ABCDEFGHIJKLMNOPRSTUVWXYZ");
    const auto view = shownView(path, text);
    QVERIFY(view);
    QSignalSpy errors(view.get(), &SampleView::error);
    const QImage image = drawing(*view);
    QCOMPARE(errors.count(), ChunkRenderer::chunksOf(text).size());
    // GD's own message names no file.
    const QString expected = message.contains(QLatin1String("%1")) ? message.arg(path) : message;
    for (const QList<QVariant> &emitted : std::as_const(errors))
        QCOMPARE(emitted.first().toString(), expected);
    QVERIFY(inkBounds(image, band(image, 0)).isEmpty());
}

// The program's copy of GD's message is GD's own, word for word.
void TestSampleView::cannotOpenIsGdsOwnText()
{
    QUIBRON_TEMPORARY_FOLDER(folder);
    QByteArray missing = QFile::encodeName(folder.filePath(QStringLiteral("missing.ttf")));
    QByteArray text("A");
    int brect[8] = {};
    const char *message = gdImageStringFT(nullptr, brect, 0, missing.data(),
                                          ChunkRenderer::pointSize, 0.0, 0, 0, text.data());
    gdFontCacheShutdown();
    QVERIFY(message);
    QCOMPARE(QByteArray(message), QByteArray(ChunkRenderer::gdCannotOpenFont));
}

void TestSampleView::onlyWhatChangesThePictureRepaints_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("paints");

    // The picture depends on the font, the text, the size and the exposure alone.
    QTest::newRow("focus into the view") << QStringLiteral("focus in") << 0;
    QTest::newRow("focus out of the view") << QStringLiteral("focus out") << 0;
    QTest::newRow("window deactivated and activated again") << QStringLiteral("activation") << 0;
    QTest::newRow("the same font and text given again") << QStringLiteral("same again") << 0;
    QTest::newRow("text selected") << QStringLiteral("select all") << 0;
    // Each of these is drawn once, not once for every step the change takes.
    QTest::newRow("another text") << QStringLiteral("text") << 1;
    QTest::newRow("another font, the same text") << QStringLiteral("font") << 1;
    QTest::newRow("another font and text, cleared first") << QStringLiteral("both") << 1;
    QTest::newRow("resized") << QStringLiteral("resize") << 1;
    QTest::newRow("hidden and shown again") << QStringLiteral("show") << 1;
}

// A paint that would draw the same picture again does not happen: focus and activation change
// nothing the view shows, while its frame around it may still show the focus.
void TestSampleView::onlyWhatChangesThePictureRepaints()
{
    QFETCH(QString, what);
    QFETCH(int, paints);

    const QString text = QStringLiteral("ABCDEFGHIJKLMNOPRSTUVWXYZ");
    QWidget window;
    // Desktop themes colour an inactive window's selection otherwise, which makes Qt repaint
    // every widget on activation.
    QPalette palette = window.palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::darkGray);
    palette.setColor(QPalette::Inactive, QPalette::Base,
                     palette.color(QPalette::Active, QPalette::Base));
    window.setPalette(palette);
    auto *layout = new QVBoxLayout(&window);
    auto *line = new QLineEdit(&window);
    auto *view = new SampleView(&window);
    view->setReadOnly(true);
    layout->addWidget(line);
    layout->addWidget(view);
    window.resize(600, 500);
    view->setFontPath(ttfFont);
    view->setPlainText(text);
    QVERIFY(showActive(window));
    QWidget other;
    other.resize(100, 100);
    if (what == QLatin1String("focus out"))
        view->setFocus(Qt::TabFocusReason);
    else
        line->setFocus(Qt::TabFocusReason);
    QTest::qWait(50);
    const QString drawn = QStringLiteral("font data: ");

    const TraceCapture fontData(drawn);
    if (what == QLatin1String("focus in")) {
        view->setFocus(Qt::TabFocusReason);
    } else if (what == QLatin1String("focus out")) {
        line->setFocus(Qt::TabFocusReason);
    } else if (what == QLatin1String("activation")) {
        QVERIFY(showActive(other));
        QVERIFY(showActive(window));
    } else if (what == QLatin1String("same again")) {
        view->clear();
        view->setFontPath(ttfFont);
        view->setPlainText(text);
    } else if (what == QLatin1String("select all")) {
        view->selectAll();
    } else if (what == QLatin1String("text")) {
        view->setPlainText(text.left(22));
    } else if (what == QLatin1String("font")) {
        view->clear();
        view->setFontPath(QStringLiteral(QUIBRON_TEST_FONT_TTF_BOLD));
        view->setPlainText(text);
    } else if (what == QLatin1String("both")) {
        view->clear();
        view->setFontPath(QStringLiteral(QUIBRON_TEST_FONT_TTF_BOLD));
        view->setPlainText(text.left(21));
    } else if (what == QLatin1String("resize")) {
        window.resize(640, 520);
    } else {
        window.hide();
        QVERIFY(showActive(window));
    }
    QTest::qWait(100);
    const QStringList lines = fontData.lines();
    const QString font = what == QLatin1String("font") || what == QLatin1String("both")
                             ? QStringLiteral(QUIBRON_TEST_FONT_TTF_BOLD)
                             : ttfFont;
    QCOMPARE(lines, QStringList(paints * 3, drawn + font));
    QCOMPARE(view->hasFocus(), what == QLatin1String("focus in"));
}

QUIBRON_TEST_MAIN(TestSampleView)
#include "tst_sampleview.moc"
