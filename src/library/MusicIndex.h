#pragma once

#include "library/DeviceSong.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// The index of the music under one folder, kept in a small SQLite file keyed by path with each
// file's size and modification time: a rescan reads the tags only of files that are new or
// changed, and a song keeps its id as long as its file stays at its path. Everything here blocks:
// it runs on a worker thread, one scan at a time per index file.
namespace MusicIndex {

struct Scan
{
    QList<DeviceSong> songs; // sorted by title, ignoring case
    int read = 0;            // files whose tags were read in this scan
    int skipped = 0;         // files that are not audio or could not be read
};

// Walks `folder` (following links to folders, each folder once) and brings the index at `indexPath`
// up to date; files outside the folder that were opened by themselves stay in it. A file is audio
// when TagLib reads a length and a sample rate in it, through a read-only stream that reads at most
// a few megabytes of it. Files opened by themselves meanwhile (songsFor) go first, between two
// files. None when the index cannot be opened or written.
std::optional<Scan> scan(const QString& folder, const QString& indexPath);

// The songs of single files opened outside the folder walk, in the order given, with ids from the
// same index; none at a place whose file is missing or not audio (such a file is not recorded).
// None as a whole when the index cannot be opened or written.
std::optional<QList<std::optional<DeviceSong>>> songsFor(const QStringList& paths, const QString& indexPath);

// The picture embedded in the file, else a cover image beside it ("cover", "folder", "front" in
// JPEG or PNG, else the first such image of the folder), scaled within `size` when it is valid. A
// null image when there is none.
QImage artwork(const QString& path, const QSize& size);

} // namespace MusicIndex
