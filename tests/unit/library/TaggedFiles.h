#pragma once

// Small audio files made on the spot: a silent WAV of a given length, tagged with TagLib (title,
// artist and an embedded picture, each only when given).

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QtEndian>

#include <attachedpictureframe.h>
#include <id3v2tag.h>
#include <wavfile.h>

namespace TaggedFiles {

// 8 kHz, mono, 16-bit silence.
inline QByteArray silentWav(int ms)
{
    const quint32 rate = 8000;
    const quint32 data = rate * 2 * quint32(ms) / 1000;
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    const auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    u32(36 + data);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(data);
    wav.append(QByteArray(int(data), '\0'));
    return wav;
}

inline QByteArray png(QColor colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Writes the file (and its folder); false when it could not be written or tagged.
inline bool writeWav(const QString& path, int ms, const QString& title = {}, const QString& artist = {},
                     const QByteArray& picture = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(silentWav(ms)) < 0)
        return false;
    file.close();
    if (title.isEmpty() && artist.isEmpty() && picture.isEmpty())
        return true;
    const QByteArray name = QFile::encodeName(path);
    TagLib::RIFF::WAV::File wav(name.constData());
    if (!wav.isValid())
        return false;
    TagLib::ID3v2::Tag* tag = wav.ID3v2Tag();
    if (!title.isEmpty())
        tag->setTitle(TagLib::String(title.toStdString(), TagLib::String::UTF8));
    if (!artist.isEmpty())
        tag->setArtist(TagLib::String(artist.toStdString(), TagLib::String::UTF8));
    if (!picture.isEmpty()) {
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setMimeType("image/png");
        frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        frame->setPicture(TagLib::ByteVector(picture.constData(), unsigned(picture.size())));
        tag->addFrame(frame);
    }
    return wav.save();
}

// Points the program's data and its music folder into `root` (the music folder is `root/Music`, as the
// desktop's user-dirs file names it); false when the file cannot be written.
inline bool useFolderForDataAndMusic(const QDir& root)
{
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
    QDir().mkpath(root.filePath(QStringLiteral("config")));
    QFile dirs(root.filePath(QStringLiteral("config/user-dirs.dirs")));
    if (!dirs.open(QIODevice::WriteOnly))
        return false;
    return dirs.write("XDG_MUSIC_DIR=\"" + root.filePath(QStringLiteral("Music")).toUtf8() + "\"\n") > 0;
}

} // namespace TaggedFiles
