// One libFuzzer target: the reader named by SONVIRA_FUZZ_READER.
#include "Readers.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
const FuzzReaders::Reader* reader = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The store's reader waits on its I/O thread through the event loop.
    new QCoreApplication(*argc, *argv); // lives as long as the process
    reader = FuzzReaders::find(QStringLiteral(SONVIRA_FUZZ_READER));
    if (!reader)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    reader->read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
