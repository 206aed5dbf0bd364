#include "bench/benchmarks.h"
#include "bench/paintbounds.h"
#include "bench/paintcounter.h"
#include "bench/sidebyside.h"
#include "core/files/privatefilecopy.h"
#include "core/files/regularfile.h"
#include "core/fonts/fontfilelimits.h"
#include "core/internal/freetypeface.h"
#include "core/internal/freetypelibrary.h"
#include "core/render/chunkrenderer.h"
#include "sampleview/sampleview.h"
#include "tests/support/systemgd.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>
#include <string>

namespace {

// GD draws at 96 dots per inch.
constexpr int resolution = 96;
// The sample view's size in the main window at its smallest (862 x 533).
constexpr QSize viewSize(496, 424);

// The pangram, 43 characters, again and again, cut to the length wanted.
QString sampleText(int length)
{
    const QString pangram = QStringLiteral("The quick brown fox jumps over the lazy dog");
    QString text;
    while (text.size() < length)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + pangram;
    return text.left(length);
}

// A sample view of fixed size, shown, with the text in the font; a repaint of its viewport runs
// the whole of its paint event.
class ShownView
{
public:
    ShownView(const QString &font, int length) : ShownView(font, sampleText(length)) {}
    ShownView(const QString &font, const QString &text)
    {
        QObject::connect(&view, &SampleView::error, [this](const QString &) { ++errors; });
        view.setReadOnly(true);
        view.resize(viewSize);
        view.setFontPath(font);
        view.setPlainText(text);
        view.show();
        processPendingEvents();
        // Counted from here, so that only the repaints asked for are counted.
        paints = std::make_unique<PaintCounter>(view.viewport());
    }

    void repaint() { view.viewport()->repaint(); }
    int viewportHeight() const { return view.viewport()->height(); }
    QSize viewportSize() const { return view.viewport()->size(); }
    // Whether every repaint painted, and GD never failed.
    bool paintedEvery(qint64 repaints) const { return paints->count() >= repaints && errors == 0; }

private:
    SampleView view;
    int errors = 0;
    std::unique_ptr<PaintCounter> paints;
};

// GD's part of one paint, with no widget around it: the view's own renderer on each chunk, the
// PNG encoding, its decoding into the image that is drawn and the font cache shut-down included,
// but not the drawing. The renderer opens the font file and finds the private copy of it kept,
// as the paint does.
bool drawWithGdOnly(const QString &fontPath, const QStringList &chunks)
{
    ChunkRenderer renderer(fontPath);
    bool drawn = true;
    for (const QString &chunk : chunks) {
        const QImage decoded = renderer.render(chunk);
        drawn = !renderer.hasError() && drawn;
        benchmark::DoNotOptimize(decoded.constBits());
    }
    return drawn;
}

// The physical limit: FreeType renders every glyph of the text once, at the same size, into
// its own bitmaps, with nothing measured twice, encoded or drawn anywhere.
bool renderWithFreeTypeOnly(const QByteArray &fontPath, const QList<uint> &characters)
{
    const FreeTypeLibrary library;
    const FreeTypeFace face(library.get(), fontPath.constData());
    if (!face)
        return false;
    const FT_Face handle = face.operator->();
    bool rendered = FT_Set_Char_Size(handle, 0, FT_F26Dot6(ChunkRenderer::pointSize * 64),
                                     resolution, resolution) == 0;
    for (const uint character : characters) {
        rendered = FT_Load_Char(handle, character, FT_LOAD_RENDER) == 0 && rendered;
        benchmark::DoNotOptimize(handle->glyph->bitmap.buffer);
    }
    return rendered;
}

// A paint of the sample view beside GD's part of it, beside FreeType alone on every chunk and
// on the visible chunks only, and beside Qt's own drawing of the text, in the same rounds, on the
// same text in the same font.
void paintBesideBounds(benchmark::State &state, PaintFont font, int length)
{
    QString error;
    const QString file = paintFontFile(font, &error);
    if (file.isEmpty()) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    ShownView view(file, length);
    const QByteArray fontPath = QFile::encodeName(file);
    const QStringList textChunks = ChunkRenderer::chunksOf(sampleText(length));
    const QList<uint> characters = sampleText(length).toUcs4();
    const int viewportHeight = view.viewportHeight();
    QtTextPainter qtText(file, view.viewportSize());

    bool boundsFailed = false;
    std::vector<SideBySide::Step> bounds = {
        {"paint", [&] { view.repaint(); }},
        {"gd", [&] { boundsFailed = !drawWithGdOnly(file, textChunks) || boundsFailed; }},
        {"freetype",
         [&] { boundsFailed = !renderWithFreeTypeOnly(fontPath, characters) || boundsFailed; }},
        {"visible", [&] {
             boundsFailed =
                 !renderVisibleWithFreeType(fontPath, textChunks, viewportHeight) || boundsFailed;
         }}};
    // Qt may not load every font file that GD and FreeType read; the other bounds stand anyway.
    if (qtText.isValid())
        bounds.push_back({"qt", [&] { qtText.draw(textChunks); }, nullptr, true});
    SideBySide steps(std::move(bounds));
    for (auto _ : state)
        state.SetIterationTime(steps.runRound());
    if (!view.paintedEvery(state.iterations()) || boundsFailed ||
        (qtText.isValid() && qtText.darkest() > 128)) {
        state.SkipWithError("the view, GD, FreeType or Qt could not draw the sample");
        return;
    }
    steps.report(state);
}

// What a paint costs before any text: the background and the mascot.
void paintWithoutFont(benchmark::State &state)
{
    ShownView view(QString(), 0);
    for (auto _ : state)
        view.repaint();
    if (!view.paintedEvery(state.iterations()))
        state.SkipWithError("the view did not paint on every repaint");
}

// What the first paint in a font adds, and every paint of a font file changed within the
// settling time: the one checked open of the font file and the private copy that GD draws from.
// The later paints keep the copy (FontCopyCache).
void copyFontFile(benchmark::State &state, PaintFont font)
{
    QString error;
    const QString path = paintFontFile(font, &error);
    if (path.isEmpty()) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        RegularFile source(path, RegularFile::Mode::Read);
        const std::unique_ptr<RegularFile> copy =
            PrivateFileCopy::make(source, FontFileLimits::maxFontData);
        if (!copy->isOpen()) {
            state.SkipWithError("the font file could not be copied");
            return;
        }
        benchmark::DoNotOptimize(copy.get());
    }
}

// The text of the script, a pangram again and again, cut to the length wanted.
QString scriptText(ShapedScript script, int length)
{
    if (script == ShapedScript::Latin)
        return sampleText(length);
    const QString pangram =
        QStringLiteral("\u0646\u0635 \u062D\u0643\u064A\u0645 \u0644\u0647 \u0633\u0631 "
                       "\u0642\u0627\u0637\u0639 \u0648\u0630\u0648 \u0634\u0623\u0646 "
                       "\u0639\u0638\u064A\u0645 \u0645\u0643\u062A\u0648\u0628 \u0639\u0644\u0649 "
                       "\u062B\u0648\u0628 \u0623\u062E\u0636\u0631");
    QString text;
    while (text.size() < length)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + pangram;
    return text.left(length);
}

// The system's GD on every chunk, as drawWithGdOnly with the program's GD: measured, drawn,
// encoded and decoded.
bool drawWithSystemGd(const SystemGd &gd, const QByteArray &fontPath, const QStringList &chunks)
{
    bool drawn = true;
    for (const QString &chunk : chunks) {
        QString error;
        const QImage decoded = QImage::fromData(gd.drawPng(fontPath, chunk.toUtf8(), &error));
        drawn = !decoded.isNull() && drawn;
        benchmark::DoNotOptimize(decoded.constBits());
    }
    return drawn;
}

// A paint of the sample view in DejaVu Sans with the program's GD (which shapes, unless built
// with QUIBRON_SYSTEM_GD), beside its GD's part of it and beside the system's unshaped GD doing
// the same part, in the same rounds, on the same text.
void paintShaped(benchmark::State &state, ShapedScript script, int length)
{
    QString error;
    const QString file = paintFontFile(PaintFont::TrueType, &error);
    if (file.isEmpty()) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    const SystemGd systemGd;
    if (!systemGd.isLoaded()) {
        state.SkipWithError(systemGd.errorString().toUtf8().constData());
        return;
    }
    const QString text = scriptText(script, length);
    ShownView view(file, text);
    const QByteArray fontPath = QFile::encodeName(file);
    const QStringList textChunks = ChunkRenderer::chunksOf(text);
    bool boundsFailed = false;
    SideBySide steps(
        {{"paint", [&] { view.repaint(); }},
         {"gd", [&] { boundsFailed = !drawWithGdOnly(file, textChunks) || boundsFailed; }},
         // The system's GD does not shape: a comparison, no bound of the shaping paint's.
         {"systemgd",
          [&] { boundsFailed = !drawWithSystemGd(systemGd, fontPath, textChunks) || boundsFailed; },
          nullptr, true}});
    for (auto _ : state)
        state.SetIterationTime(steps.runRound());
    if (!view.paintedEvery(state.iterations()) || boundsFailed) {
        state.SkipWithError("the view or either GD could not draw the sample");
        return;
    }
    steps.report(state);
}

} // namespace

void registerPaintBenchmarks()
{
    for (const PaintFont font : paintFonts) {
        benchmark::RegisterBenchmark((std::string("paint/fontcopy/") + paintFontName(font)).c_str(),
                                     copyFontFile, font)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(paintWithoutFontName().c_str(), paintWithoutFont)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    for (const PaintFont font : paintFonts) {
        for (const int length : paintLengths) {
            benchmark::RegisterBenchmark(paintName(font, length).c_str(), paintBesideBounds, font,
                                         length)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    for (const ShapedScript script : shapedScripts) {
        for (const int length : shapedLengths) {
            benchmark::RegisterBenchmark(shapedPaintName(script, length).c_str(), paintShaped,
                                         script, length)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
}
