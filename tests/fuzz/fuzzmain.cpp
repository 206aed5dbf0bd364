// The libFuzzer target of one entry point, named by QUIBRON_FUZZ_TARGET when it is compiled.
#include "tests/fuzz/entrypoints.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***argv)
{
    // The viewer scans, draws, installs and reads its window's settings with its application
    // object made; only the trace reads its store before there is one. The arguments stay the
    // fuzzer's: Qt would take the ones it knows out of them.
    if (std::strcmp(QUIBRON_FUZZ_TARGET, "tracesettings") != 0) {
        static int argc = 1;
        static char *arguments[] = {(*argv)[0], nullptr};
        static QGuiApplication application(argc, arguments);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!EntryPoints::run(QStringLiteral(QUIBRON_FUZZ_TARGET), input))
        std::abort();
    return 0;
}
