/*
 * Hands TagLib the file's bytes until the budget is used up, and ignores the calls that would
 * write.
 */
#include "library/TagStream.h"

#include <QFile>

#include <algorithm>

TagStream::TagStream(const QString& path, unsigned long budget)
    : _name(QFile::encodeName(path)), _file(_name.constData(), /*openReadOnly*/ true), _left(budget)
{
}

TagLib::FileName TagStream::name() const
{
    return _name.constData();
}

TagLib::ByteVector TagStream::readBlock(unsigned long length)
{
    const unsigned long granted = std::min(length, _left);
    if (granted == 0)
        return {};
    TagLib::ByteVector block = _file.readBlock(granted);
    // Counts what came back, not what was granted, so a short read at the file's end costs only
    // its own bytes. Reading the same place again costs again.
    _left -= block.size();
    return block;
}

void TagStream::writeBlock(const TagLib::ByteVector&) {}

void TagStream::insert(const TagLib::ByteVector&, unsigned long, unsigned long) {}

void TagStream::removeBlock(unsigned long, unsigned long) {}

void TagStream::truncate(long) {}
