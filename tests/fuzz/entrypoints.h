#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The inputs that the program reads from outside, each taken in by the program's own code as the
// program takes it in: a font file scanned for the list, a font file and a sample text drawn, a
// font file installed, the trace settings and the application's settings read at start. Shared
// by the libFuzzer targets (tests/fuzz/fuzz_*.cpp) and the replay of their findings
// (tests/fuzz/tst_fuzzregressions.cpp), so that a finding replays exactly as it was found.
//
// Every entry point works in a scratch folder of the process's own and leaves it as it found it.
// A broken promise of the program (a copy that is not the source's bytes) aborts, so that the
// fuzzer takes it for a finding.
class EntryPoints
{
public:
    EntryPoints() = delete;

    // The names of the targets, as the fuzzers, their seeds and their regressions are named.
    static QStringList targets();
    // Runs the named target on one input; false for an unknown name.
    static bool run(const QString &target, const QByteArray &input);

    // The first byte picks the file's suffix among those the scan accepts, the rest is the file.
    // The folder scan lists it (through RegularFile and the FreeType stream) and the list's text
    // for it is made.
    static void scan(const QByteArray &input);
    // The last byte holds the text's length in UTF-16 code units (its low five bits) and the
    // device pixel ratio (2 when bit 5 is set, else 1); the code units before it, little endian,
    // are the sample text, any of them, lone surrogates included; what precedes them is the
    // font file. The text is drawn chunk by chunk by one ChunkRenderer, as the sample view does.
    static void paint(const QByteArray &input);
    // The first byte says whether the destination exists already (its low bit); the rest is the
    // source file, installed into a scratch font folder by FontInstaller (through FontFileCopy),
    // as the window installs a font. The destination must then be the source's bytes, or be
    // left as it was.
    static void copy(const QByteArray &input);
    // The bytes are the trace's settings store, read as the trace reads its own at start; then
    // lines of every kind are traced under those settings. The log stays in the scratch folder.
    static void traceSettings(const QByteArray &input);
    // The bytes are the application's settings store, read as the window reads it at start
    // (position, size, folder, sample text) and written back as it writes it at close.
    static void appSettings(const QByteArray &input);

    // What paint() reads from its input: the font file, the sample text and the device pixel
    // ratio.
    struct PaintParts
    {
        QByteArray font;
        QString text;
        qreal ratio = 1.0;
    };
    static PaintParts paintParts(const QByteArray &input);

    // The inputs of a font file for scan() and paint(), as the seeds are made.
    static QByteArray scanInput(const QString &suffix, const QByteArray &font);
    static QByteArray paintInput(const QByteArray &font, const QString &text, bool doubleRatio);
    // A Type 1 font in its binary form (PFB) rewritten in its text form (PFA), with the binary
    // segment as hexadecimal lines; empty when the data is not a well-formed PFB.
    static QByteArray pfaFromPfb(const QByteArray &pfb);
};
