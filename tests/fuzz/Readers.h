#pragma once

#include <QByteArray>
#include <QString>

#include <span>

// Every reader of bytes that come from outside the program, each behind one entry that takes any
// bytes. The fuzz targets feed them generated inputs; the replay test feeds them the kept corpus.
// An entry returns normally for every input, whatever the reader makes of it; a broken promise of
// the reader (a round trip that changes the record, an address that leaves the service) aborts.
namespace FuzzReaders {

struct Reader
{
    const char* name; // also the corpus folder under tests/fuzz/corpus
    void (*read)(const QByteArray& bytes);
};

std::span<const Reader> all();
const Reader* find(const QString& name);

} // namespace FuzzReaders
