#pragma once

#include <QByteArray>
#include <QString>

#include <tfilestream.h>
#include <tiostream.h>

// A music file as TagLib reads it: opened read-only (TagLib's own file opens read-write whenever
// it can, so reading tags never may change a file) and bounded to `budget` bytes read in all,
// after which it reads as ended. A file that is no audio is searched through for a frame it
// never finds: without the bound a 4 GiB one held the scan for minutes.
class TagStream : public TagLib::IOStream
{
public:
    // Larger than the tags and headers of real music, pictures included.
    static constexpr unsigned long kDefaultBudget = 16ul * 1024 * 1024;

    explicit TagStream(const QString& path, unsigned long budget = kDefaultBudget);

    TagLib::FileName name() const override;
    TagLib::ByteVector readBlock(unsigned long length) override;
    // Never written: these change nothing.
    void writeBlock(const TagLib::ByteVector& data) override;
    void insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replace) override;
    void removeBlock(unsigned long start, unsigned long length) override;
    void truncate(long length) override;
    bool readOnly() const override { return true; }
    bool isOpen() const override { return _file.isOpen(); }
    void seek(long offset, Position p) override { _file.seek(offset, p); }
    void clear() override { _file.clear(); }
    long tell() const override { return _file.tell(); }
    long length() override { return _file.length(); }

private:
    QByteArray _name; // TagLib keeps a pointer to it
    TagLib::FileStream _file;
    unsigned long _left;
};
