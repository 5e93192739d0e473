/*
 * Names the folders of downloads, writes their metadata text and reads finished downloads back. A
 * scan lists the folders under the root, passes over partial ones and has each other folder read
 * and checked; what fails the check is left out of the result. Clearing up is a separate pair of
 * steps: one finds the unfinished folders, the other deletes the names it is given. Nothing is
 * cached, so results reflect the disk at the time of the call.
 */
#include "library/DownloadFolder.h"

#include "core/OrderedJson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// A name read from meta.json names a file of this folder only: no separators, no "." or "..".
bool isPlainFileName(const QString& name)
{
    // "../a.mp3" fails on its slash, while "a..mp3" passes. A null character is refused because
    // native paths end at it.
    return !name.isEmpty() && name != "."_L1 && name != ".."_L1 && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(0));
}

// A file name member: the default when missing or null, none when it is not a plain name.
std::optional<QString> fileNameMember(const QJsonObject& meta, QLatin1StringView key, const QString& fallback)
{
    const QJsonValue value = meta.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString() || !isPlainFileName(value.toString()))
        return std::nullopt;
    return value.toString();
}

} // namespace

namespace DownloadFolder {

QString safeName(const QString& id)
{
    // "ab.c 1" becomes "ab_c_1". The id cannot be recovered from the folder name, which is why
    // reading takes it from meta.json.
    static const QRegularExpression unsafe(u"[^A-Za-z0-9_-]"_s);
    QString name = id;
    return name.replace(unsafe, u"_"_s);
}

QString partialName(const QString& name)
{
    return name + QLatin1String(partialSuffix);
}

QStringList leftovers(const QString& root)
{
    // Matches "dev12.partial" but neither ".partial" nor "my song.partial", so folders with other
    // names are not offered for deletion.
    static const QRegularExpression partial(u"^[A-Za-z0-9_-]+\\.partial$"_s);
    QStringList found =
        QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    found.removeIf([](const QString& name) { return !partial.match(name).hasMatch(); });
    return found;
}

void removeLeftovers(const QString& root, const QStringList& names)
{
    // Names are joined to the root unchecked, so pass what leftovers returned: an empty name would
    // mean the root itself. The result of a removal is not reported; a folder that remains is
    // found again by the next leftovers call.
    for (const QString& name : names)
        QDir(root + u'/' + name).removeRecursively();
}

QString savedAtText(const QDateTime& savedAt)
{
    return savedAt.toLocalTime().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s);
}

QByteArray metaJson(const Track& track, bool hasCover, const std::optional<QJsonObject>& lyrics,
                    const QDateTime& savedAt)
{
    OrderedJsonObject meta;
    meta.insert(u"track"_s, track.toJson());
    meta.insert(u"audio"_s, QString::fromLatin1(audioFile));
    meta.insert(u"cover"_s,
                hasCover ? QJsonValue(QString::fromLatin1(coverFile)) : QJsonValue(QJsonValue::Null));
    // Missing lyrics, like a missing cover, are written as null, so the member is present in
    // either case.
    meta.insert(u"lyrics"_s, lyrics ? QJsonValue(*lyrics) : QJsonValue(QJsonValue::Null));
    meta.insert(u"saved_at"_s, savedAtText(savedAt));
    return meta.toJson();
}

std::optional<DownloadedTrack> read(const QString& dir)
{
    QFile file(dir + u'/' + QLatin1String(metaFile));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject meta = document.object();

    const QJsonValue trackValue = meta.value("track"_L1);
    const std::optional<Track> track =
        trackValue.isObject() ? Track::fromJson(trackValue.toObject()) : std::nullopt;
    // The id is the key by which scan recognises duplicates, so a record without one is treated as
    // damaged.
    if (!track || track->id().isEmpty())
        return std::nullopt;
    // A missing name means "audio.mp3" for the audio but no picture for the cover. A name that is
    // not plain rejects the folder for either member.
    const auto audio = fileNameMember(meta, "audio"_L1, QString::fromLatin1(audioFile));
    const auto cover = fileNameMember(meta, "cover"_L1, QString());
    if (!audio || !cover)
        return std::nullopt;

    DownloadedTrack found;
    found.track = *track;
    found.dir = dir;
    found.audioPath = dir + u'/' + *audio;
    if (!QFileInfo(found.audioPath).isFile())
        return std::nullopt;
    // A missing cover file costs just the picture, unlike a missing audio file, which makes the
    // download useless.
    if (!cover->isEmpty() && QFileInfo(dir + u'/' + *cover).isFile())
        found.coverPath = dir + u'/' + *cover;
    if (const QJsonValue lyrics = meta.value("lyrics"_L1); lyrics.isObject())
        found.lyrics = lyrics.toObject();
    return found;
}

QList<DownloadedTrack> scan(const QString& root)
{
    // Sorting by name makes the winner among folders with the same id predictable.
    const QStringList folders =
        QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    QList<DownloadedTrack> found;
    QHash<QString, qsizetype> byId;
    for (const QString& name : folders) {
        // Skipped by name before reading, since an unfinished folder might already hold a readable
        // meta.json.
        if (name.endsWith(QLatin1String(partialSuffix)))
            continue;
        std::optional<DownloadedTrack> download = read(root + u'/' + name);
        if (!download)
            continue;
        const QString id = download->track.id();
        if (const auto known = byId.constFind(id); known != byId.cend()) {
            // The later folder takes over the earlier one's place. Folders a, b, c with ids 1, 2,
            // 1 give c, b. The stored positions stay valid because entries are not removed or
            // moved.
            found[*known] = std::move(*download);
        } else {
            byId.insert(id, found.size());
            found.append(std::move(*download));
        }
    }
    return found;
}

} // namespace DownloadFolder
