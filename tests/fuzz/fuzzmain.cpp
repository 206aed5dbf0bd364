// The libFuzzer target of one entry point, named by QUIBRON_FUZZ_TARGET when it is compiled.
#include "tests/fuzz/entrypoints.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!EntryPoints::run(QStringLiteral(QUIBRON_FUZZ_TARGET), input))
        std::abort();
    return 0;
}
