#include "tests/fuzz/entrypoints.h"

#include "core/application/applicationsettings.h"
#include "core/application/windowplacement.h"
#include "core/files/fontinstaller.h"
#include "core/fonts/fontfolderscanner.h"
#include "core/render/chunkrenderer.h"
#include "trace/trace.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

namespace {

// The suffixes that the folder scan accepts, in the order the first byte of a scan input picks
// them.
const QStringList &scanSuffixes()
{
    static const QStringList suffixes =
        QStringLiteral("ttf,TTF,pfb,PFB,pfa,PFA,bin,BIN").split(QLatin1Char(','));
    return suffixes;
}

// A folder of the scratch folder, made empty: removed with everything in it and made again.
QString emptyFolder(const QString &name)
{
    static QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/quibron-fuzz-XXXXXX"));
    if (!scratch.isValid())
        std::abort();
    const QString path = scratch.filePath(name);
    QDir(path).removeRecursively();
    if (!QDir().mkpath(path))
        std::abort();
    return path;
}

// Writes the bytes to a new file; the scratch folder is the process's own, so this never fails
// but for a full disk, which would make every later input meaningless.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

// Writes a settings store. QSettings keeps the stores it has read and reads one again only when
// its size or its time stamp has changed, which two inputs of one size written within the
// file system's clock tick would not show: every store gets a time stamp of its own. (A new name
// for every store would do as well, but grows QSettings' cache, and libFuzzer looks for leaks
// after every input whose allocations are not all freed.)
void writeStore(const QString &path, const QByteArray &bytes)
{
    static qint64 stamp = 0;
    writeFile(path, bytes);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(QDateTime::fromMSecsSinceEpoch(++stamp * 1000, Qt::UTC),
                          QFileDevice::FileModificationTime))
        std::abort();
}

// The console lines of the trace target go nowhere: they would bury the fuzzer's own.
void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

QStringList EntryPoints::targets()
{
    return {QStringLiteral("scan"), QStringLiteral("paint"), QStringLiteral("copy"),
            QStringLiteral("tracesettings"), QStringLiteral("appsettings")};
}

bool EntryPoints::run(const QString &target, const QByteArray &input)
{
    static const std::map<QString, std::function<void(const QByteArray &)>> entries = {
        {QStringLiteral("scan"), &EntryPoints::scan},
        {QStringLiteral("paint"), &EntryPoints::paint},
        {QStringLiteral("copy"), &EntryPoints::copy},
        {QStringLiteral("tracesettings"), &EntryPoints::traceSettings},
        {QStringLiteral("appsettings"), &EntryPoints::appSettings},
    };
    const auto entry = entries.find(target);
    if (entry == entries.end())
        return false;
    entry->second(input);
    return true;
}

void EntryPoints::scan(const QByteArray &input)
{
    if (input.isEmpty())
        return;
    const QStringList &suffixes = scanSuffixes();
    const QString suffix = suffixes.at(uchar(input.at(0)) % suffixes.size());
    const QString folder = emptyFolder(QStringLiteral("scan"));
    writeFile(folder + QStringLiteral("/font.") + suffix, input.mid(1));

    // A scanner for each fill, as the font list makes one.
    const FontFolderScanner scanner;
    if (scanner.initError())
        std::abort();
    const QList<FontEntry> entries = scanner.scan(folder);
    // The file is listed whatever it holds, under its own name; FontListWidget::fill makes the
    // list's text from the family and style that FreeType gave, or from the name.
    if (entries.size() != 1 || entries.first().fileName != QStringLiteral("font.") + suffix)
        std::abort();
}

EntryPoints::PaintParts EntryPoints::paintParts(const QByteArray &input)
{
    PaintParts parts;
    if (input.isEmpty())
        return parts;
    const uchar last = uchar(input.back());
    const qsizetype units = qMin<qsizetype>(last & 0x1f, (input.size() - 1) / 2);
    parts.ratio = (last & 0x20) ? 2.0 : 1.0;
    const qsizetype fontSize = input.size() - 1 - 2 * units;
    parts.text = QString(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i) {
        const qsizetype at = fontSize + 2 * i;
        parts.text[i] = QChar(char16_t(uchar(input.at(at)) | uchar(input.at(at + 1)) << 8));
    }
    parts.font = input.left(fontSize);
    return parts;
}

void EntryPoints::paint(const QByteArray &input)
{
    if (input.isEmpty())
        return;
    const PaintParts parts = paintParts(input);
    const QString folder = emptyFolder(QStringLiteral("paint"));
    const QString path = folder + QStringLiteral("/font.ttf");
    writeFile(path, parts.font);

    // One renderer for every chunk of the text, as the sample view draws it.
    ChunkRenderer renderer(path, parts.ratio);
    for (const QString &chunk : ChunkRenderer::chunksOf(parts.text)) {
        const QImage image = renderer.render(chunk);
        if (renderer.hasError() == !image.isNull() ||
            renderer.hasError() == renderer.errorString().isEmpty())
            std::abort();
    }
}

void EntryPoints::copy(const QByteArray &input)
{
    if (input.isEmpty())
        return;
    const bool destinationExists = input.at(0) & 1;
    const QByteArray bytes = input.mid(1);
    const QString folder = emptyFolder(QStringLiteral("copy"));
    const QString source = folder + QStringLiteral("/font.ttf");
    // Made by the install, as the user's own font folder is on a fresh account.
    const QString fontFolder = folder + QStringLiteral("/fonts");
    const QString destination = fontFolder + QStringLiteral("/font.ttf");
    writeFile(source, bytes);
    const QByteArray existing = QByteArrayLiteral("a font installed before");
    if (destinationExists) {
        QDir().mkpath(fontFolder);
        writeFile(destination, existing);
    }

    // As the window installs the selected font.
    const std::optional<QString> failure =
        FontInstaller::install(source, QStringLiteral("font.ttf"), fontFolder, true);
    const bool copied = !failure;
    if (failure && failure->isEmpty())
        std::abort();
    // Never overwritten; otherwise the copy is the source's bytes, or there is none.
    QFile result(destination);
    const bool present = result.open(QIODevice::ReadOnly);
    const QByteArray content = present ? result.readAll() : QByteArray();
    if (destinationExists ? copied || content != existing : (copied ? content != bytes : present))
        std::abort();
}

void EntryPoints::traceSettings(const QByteArray &input)
{
    const QString folder = emptyFolder(QStringLiteral("trace"));
    const QString store = folder + QStringLiteral("/trace.conf");
    writeStore(store, input);
    const QtMessageHandler previous = qInstallMessageHandler(dropMessage);
    const QString previousFolder = QDir::currentPath();
    // The program writes its log into the folder it runs in.
    QDir::setCurrent(folder);
    {
        Trace trace(store);
        // A log file in a folder named by the input could be any file of the machine that
        // ends in ".log": the fuzzer writes only in its scratch folder.
        Trace::Settings settings = trace.settings();
        settings.tracefile.replace(QLatin1Char('/'), QLatin1Char('_'))
            .replace(QLatin1Char('\\'), QLatin1Char('_'));
        trace.setSettings(settings);
        // Lines of every kind the program traces, with the labels and values it traces.
        struct Line
        {
            const char *label;
            const char *value;
            const char *kind;
        };
        static const Line lines[] = {
            {"|", "installFont()", "R"},
            {"|", "removeFont()", "N"},
            {"folder-0", "/usr/share/fonts/truetype/dejavu", "N"},
            {"data-0", "DejaVu Sans->Book", "N"},
            {"error-0,fill", "2", "R"},
            {"settingsStore,readSettings", "Quibron.conf is not a regular file", "!R"},
            {"selectedFont", "/home/user/.local/share/fonts/\xc3\xa9t\xc3\xa9.ttf", "FR"},
            {"sampleText", "A&\xe2\x82\xac\xf0\x9f\x98\x80z", "H"},
        };
        const auto held = trace.lock();
        for (const Line &line : lines)
            trace.dispatch(QString::fromUtf8(line.label), QString::fromUtf8(line.value),
                           QString::fromUtf8(line.kind));
    }
    QDir::setCurrent(previousFolder);
    qInstallMessageHandler(previous);
}

void EntryPoints::appSettings(const QByteArray &input)
{
    const QString folder = emptyFolder(QStringLiteral("app"));
    const QString store = folder + QStringLiteral("/Quibron.conf");
    writeStore(store, input);
    const ApplicationSettings stored =
        ApplicationSettings::read(QSettings(store, QSettings::NativeFormat));
    // The check of the restored position, against one screen as the offscreen platform has.
    WindowPlacement::isReachable(stored.pos, stored.size.width(), {QRect(0, 0, 800, 600)});
    ChunkRenderer::chunksOf(stored.sampleText);

    // Written back as the window writes them at close, and the not-installed list's folder as a
    // fill writes it.
    QSettings written(folder + QStringLiteral("/written.conf"), QSettings::NativeFormat);
    stored.write(written);
    ApplicationSettings::writeFilledFolder(written, stored.lastFolder);
    written.sync();
    if (written.status() != QSettings::NoError)
        std::abort();
}

QByteArray EntryPoints::scanInput(const QString &suffix, const QByteArray &font)
{
    const qsizetype index = scanSuffixes().indexOf(suffix);
    if (index < 0)
        return {};
    return char(index) + font;
}

QByteArray EntryPoints::paintInput(const QByteArray &font, const QString &text, bool doubleRatio)
{
    QByteArray input = font;
    const qsizetype units = qMin<qsizetype>(text.size(), 0x1f);
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = text.at(i).unicode();
        input.append(char(unit & 0xff)).append(char(unit >> 8));
    }
    return input.append(char(units | (doubleRatio ? 0x20 : 0)));
}

QByteArray EntryPoints::pfaFromPfb(const QByteArray &pfb)
{
    // Segments of a marker byte 0x80, a type (1 text, 2 binary, 3 the end) and, but for the end,
    // a length of four bytes, least significant first.
    QByteArray pfa;
    qsizetype at = 0;
    while (at + 2 <= pfb.size() && uchar(pfb.at(at)) == 0x80) {
        const int type = pfb.at(at + 1);
        if (type == 3)
            return pfa;
        if (at + 6 > pfb.size())
            return {};
        const qint64 length = qint64(uchar(pfb.at(at + 2))) | qint64(uchar(pfb.at(at + 3))) << 8 |
                              qint64(uchar(pfb.at(at + 4))) << 16 |
                              qint64(uchar(pfb.at(at + 5))) << 24;
        at += 6;
        if (length > pfb.size() - at)
            return {};
        const QByteArray data = pfb.mid(at, length);
        at += length;
        if (type == 1) {
            pfa.append(QByteArray(data).replace('\r', '\n'));
        } else if (type == 2) {
            // 32 bytes, 64 hexadecimal digits, to a line.
            for (qsizetype line = 0; line < data.size(); line += 32)
                pfa.append(data.mid(line, 32).toHex()).append('\n');
        } else {
            return {};
        }
    }
    return {};
}
