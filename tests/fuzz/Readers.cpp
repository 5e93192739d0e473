/*
 * Turns raw bytes into calls on the program's parsers and on the local service's handlers, and
 * aborts when a result breaks a promise. A caller looks an entry up by name in the table at the
 * end and passes it the input; the reader returns early when the input is refused and otherwise
 * checks what was read, for tracks and pending likes by saving and reading them again. Readers
 * that need files share one scratch folder under different names. The two that drive the service
 * parts also share one database, which keeps its rows between inputs. The store reader waits on
 * coroutines, so a QCoreApplication has to exist first.
 */
#include "Readers.h"

#include "ScreenAnswers.h"
#include "ServiceHttp.h"

#include "core/KeyValueStore.h"
#include "core/Settings.h"
#include "core/Track.h"
#include "library/DownloadFolder.h"
#include "library/PendingLikes.h"
#include "platform/DeepLink.h"
#include "platform/SingleInstance.h"
#include "playback/Lyrics.h"
#include "playback/PlayerStateRecord.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceError.h"
#include "service/UpdateInfo.h"

#include "Accounts.h"
#include "ApiError.h"
#include "AttemptThrottle.h"
#include "Catalogue.h"
#include "Database.h"
#include "DevMailbox.h"
#include "Favorites.h"
#include "Friends.h"
#include "ImportJobs.h"
#include "JsonInput.h"
#include "Profiles.h"
#include "SharedTracks.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrl>

#include <qcorotask.h>

#include <sodium.h>

#include <array>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A broken promise: the fuzzer and the replay test both see an abort.
void expect(bool holds, const char* what)
{
    // The condition is an ordinary argument, so work done inside it, such as opening a file, also
    // runs in builds where an assert would vanish.
    if (!holds)
        qFatal("reader promise broken: %s", what);
}

// Gives nothing both for malformed JSON and for a valid document whose top level is an array; "{}"
// still counts as an object.
std::optional<QJsonObject> jsonObject(const QByteArray& bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// One scratch folder for the readers that read files, gone with the process.
QString scratch()
{
    // Created by the first reader that asks and removed at normal exit. All callers get the same
    // path, so each has to use a file or folder name of its own inside it.
    static const QTemporaryDir dir;
    return dir.path();
}

// Compares through the getters, so a field added to Track goes unchecked in the round trip until
// it is added here too.
bool sameTrack(const Track& a, const Track& b)
{
    return a.id() == b.id() && a.title() == b.title() && a.artist() == b.artist() && a.cover() == b.cover() &&
           a.url() == b.url() && a.duration() == b.duration() && a.durationSec() == b.durationSec() &&
           a.source() == b.source() && a.plays() == b.plays();
}

// A track read from the service reads back the same from the form the program saves it in.
void readTrack(const QByteArray& bytes)
{
    const auto object = jsonObject(bytes);
    if (!object)
        return;
    const std::optional<Track> track = Track::fromJson(*object);
    if (!track)
        return;
    const auto saved = jsonObject(track->toJson().toJson());
    // This has to come before the next line, which dereferences the optional; expect does not
    // return when it fails.
    expect(saved.has_value(), "a saved track is a JSON object");
    const std::optional<Track> again = Track::fromJson(*saved);
    expect(again && sameTrack(*track, *again), "a saved track reads back the same");
    // The result is dropped: the call is here so that formatting runs on whatever duration the
    // input gave.
    track->displayDuration();
}

void readPlayerState(const QByteArray& bytes)
{
    const PlayerStateRecord::Saved saved = PlayerStateRecord::read(bytes);
    // Index and queue are separate optionals, and a record may hold one without the other, so the
    // lookup needs both.
    if (saved.currentIndex && saved.queue)
        saved.queue->value(*saved.currentIndex);
}

// The store file as the program opens it, and every value the program keeps read with its type.
void readStoreFile(const QByteArray& bytes)
{
    const QString dir = QDir(scratch()).filePath(u"store"_s);
    // The folder goes as a whole, not just the database file: SQLite may keep journal files beside
    // it, and one left by the previous input would be applied to the new bytes.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString path = dir + u"/store.sqlite"_s;
    QFile file(path);
    expect(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
           "the scratch file is written");
    // QFile buffers writes, so the file is closed before the store opens it; otherwise the store
    // could find only part of the input.
    file.close();

    KeyValueStore store(path);
    auto opening = store.ready();
    QCoro::waitFor(opening);
    expect(store.isOpen(), "the store opens whatever the file held");
    // Swallows just the type mismatch, which is a normal outcome for a damaged or foreign file.
    // Another exception would leave the reader and count as a failure.
    const auto quietly = [](auto read) {
        try {
            read();
        } catch (const KeyValueStore::TypeError&) {
        }
    };
    // Reads one key as four types, so mismatched reads are tried along with matching ones. Each
    // read has its own guard, because a throw from getString would otherwise skip the other three.
    const auto readAs = [&store, &quietly](const QString& key) {
        quietly([&] { store.getString(key); });
        quietly([&] { store.getInt(key); });
        quietly([&] { store.getDouble(key); });
        quietly([&] { store.getBool(key); });
    };
    for (const QLatin1StringView key :
         {settings::playerState.name, settings::pendingLikes.name, settings::authCookie.name,
          settings::uiRadius.name, settings::updateSkipped.name, settings::desktopLyrics.name})
        readAs(key);
    // The next write must work on whatever the file was.
    store.setString(settings::pendingLikesUser.name, u"listener"_s);
    // The flush is awaited while the store is still alive and before the next input deletes the
    // folder under it.
    auto flushing = store.flush();
    QCoro::waitFor(flushing);
}

// meta.json of a download: a folder it accepts names files inside itself only.
void readDownloadMeta(const QByteArray& bytes)
{
    const QString dir = QDir(scratch()).filePath(u"download"_s);
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    // The input decides only the metadata. The audio and cover files get a few fixed bytes, so
    // that both exist when the folder is read.
    for (const auto& [name, content] :
         {std::pair{DownloadFolder::metaFile, bytes}, std::pair{DownloadFolder::audioFile, QByteArray("ID3")},
          std::pair{DownloadFolder::coverFile, QByteArray("\xff\xd8")}}) {
        QFile file(dir + u'/' + QLatin1String(name));
        expect(file.open(QIODevice::WriteOnly) && file.write(content) == content.size(),
               "the scratch file is written");
    }
    const std::optional<DownloadedTrack> found = DownloadFolder::read(dir);
    if (!found)
        return;
    // Compares the parent folder for equality rather than by prefix, so a file in a subfolder,
    // such as sub/a.mp3, fails just like one outside.
    expect(QFileInfo(found->audioPath).absolutePath() == QFileInfo(dir).absoluteFilePath(),
           "the audio file lies in the download's folder");
    if (found->coverPath)
        expect(QFileInfo(*found->coverPath).absolutePath() == QFileInfo(dir).absoluteFilePath(),
               "the cover file lies in the download's folder");
}

void readLyrics(const QByteArray& bytes)
{
    const auto object = jsonObject(bytes);
    if (!object)
        return;
    for (const Lyrics::Texts texts : {Lyrics::Texts::Trimmed, Lyrics::Texts::AsGiven}) {
        const std::optional<Lyrics> lyrics = Lyrics::fromJson(*object, texts);
        if (!lyrics)
            continue;
        // Covers a position before the start, the start itself, two ordinary ones and 2^50, which
        // does not fit in 32 bits and so would expose a narrowing to int.
        for (const qint64 position : {qint64(-1), qint64(0), qint64(1500), qint64(60'000), qint64(1) << 50}) {
            const int current = Lyrics::currentLine(lyrics->lines, position);
            // Lines that are not empty must yield a real index at any position, even -1. For an
            // empty list the value is left open.
            expect(lyrics->lines.isEmpty() || (current >= 0 && current < lyrics->lines.size()),
                   "the current line is a line of the record");
            const int synced = Lyrics::syncedLine(lyrics->lines, position);
            // With no lines the size is 0, so the only value that passes is -1.
            expect(synced >= -1 && synced < lyrics->lines.size(), "the synced line is a line or none");
            const int left = Lyrics::countdown(lyrics->lines, position);
            expect(left >= 0 && left <= 3, "the countdown is 0 to 3");
        }
        Lyrics::isTimed(lyrics->lines);
    }
}

// The stored offline likes keep their ids, order and wishes through a save.
void readPendingLikes(const QByteArray& bytes)
{
    const std::optional<PendingLikes> likes = PendingLikes::fromJson(bytes);
    if (!likes)
        return;
    const std::optional<PendingLikes> again = PendingLikes::fromJson(likes->toJson());
    // The id lists are compared as ordered lists, so a save that merely reorders them fails too.
    expect(again && again->ids() == likes->ids(), "saved likes keep their ids in order");
    for (const QString& id : likes->ids())
        expect(again->wish(id) == likes->wish(id), "saved likes keep their wishes");
}

// An offer's package always comes from the service's own host.
void readUpdateOffer(const QByteArray& bytes)
{
    const auto object = jsonObject(bytes);
    if (!object)
        return;
    const QString base = u"http://127.0.0.1:8765"_s;
    try {
        const std::optional<UpdateInfo> offer = UpdateInfo::fromJson(*object, base);
        if (!offer)
            return;
        const QUrl url(offer->url);
        expect(offer->url.startsWith(base + u'/'), "the package address is on the service");
        // A second look through QUrl's own parsing, since a text prefix alone does not show which
        // host the parser finds. An address that QUrl rejects has no host to compare.
        expect(!url.isValid() || url.host() == "127.0.0.1"_L1, "the package host is the service's");
        expect(offer->notes.size() <= UpdateInfo::maxNotes, "the release notes are bounded");
        offer->hasUsableDigest();
    } catch (const UpdateInfo::FormatError&) {
    }
}

// Command-line arguments, one a line, and every one of them as a link.
void readLaunchArguments(const QByteArray& bytes)
{
    // Empty parts are kept, so empty input gives a list with one empty argument, not an empty
    // list.
    const QStringList arguments = QString::fromUtf8(bytes).split(u'\n');
    if (const auto link = DeepLink::lastLaunchLink(arguments))
        expect(arguments.contains(*link), "the launch link is one of the arguments");
    for (const QString& argument : arguments) {
        if (const auto id = DeepLink::trackId(QUrl(argument)))
            expect(!id->isEmpty(), "a link names a track by a non-empty id");
    }
}

// What a second start sends to the running program.
void readInstanceMessage(const QByteArray& bytes)
{
    QBuffer message;
    message.setData(bytes);
    // An unopened QBuffer refuses reads, so without this the reader would never see the input.
    message.open(QIODevice::ReadOnly);
    const std::optional<QStringList> links = SingleInstance::readLinks(message);
    if (!links)
        return;
    for (const QString& link : *links)
        expect(!link.isEmpty() && link == link.trimmed(), "a handed link is trimmed and not blank");
}

// An input whose first line is a Content-Type header and the rest a body; without a line break, all
// of it is the body.
std::pair<QByteArray, QByteArray> contentTypeAndBody(const QByteArray& bytes)
{
    // For example, "application/json\n{}" splits into "application/json" and "{}". Only the first
    // line feed counts: a carriage return before it stays in the header, and later ones stay in
    // the body.
    const qsizetype newline = bytes.indexOf('\n');
    if (newline < 0)
        return {QByteArray(), bytes};
    return {bytes.left(newline), bytes.mid(newline + 1)};
}

// A service answer: its first line is the Content-Type header, the rest the body.
void readServiceAnswer(const QByteArray& bytes)
{
    const auto [contentType, body] = contentTypeAndBody(bytes);
    try {
        const QJsonObject answer = ServiceAnswer::decode(contentType, body);
        ServiceAnswer::refusal(answer);
        for (const QString& member : {u"tracks"_s, u"favorites"_s, u"results"_s}) {
            // Caught for each member, so that a list refused under one name does not keep the next
            // name from being tried. A throw from decode or refusal skips the whole loop.
            try {
                ServiceAnswer::tracks(answer, member);
            } catch (const ServiceError&) {
            }
        }
    } catch (const ServiceError&) {
    }
}

// The local music service's request bodies, through the parts that read them. The first byte picks
// the request; the rest is its body.
class ServiceParts
{
public:
    // The parts are wired to each other by reference and live as long as this object. The user row
    // inserted here has id 1, the user that handle and upload act for.
    ServiceParts()
        : _db(QDir(scratch()).filePath(u"devservice.sqlite"_s).toStdString()), _catalogue(8765),
          _mailbox(false), _throttle(1'000'000, 1'000'000),
          _accounts(_db, _mailbox, _throttle, std::chrono::seconds(600)), _favorites(_db, _catalogue),
          _shared(_db, _catalogue), _friends(_db), _profiles(_db),
          _imports(_db, _catalogue, _favorites, std::chrono::milliseconds(10))
    {
        // sodium_init returns 0 the first time, 1 when it is already started and -1 on failure, so
        // 1 has to pass as well.
        expect(sodium_init() >= 0, "libsodium starts");
        _db.prepare("INSERT OR IGNORE INTO users (id, username, email, password_hash, verified, created_ms) "
                    "VALUES (1, 'listener', 'listener@example.org', '', 1, 0)")
            .run();
    }

    void handle(const QByteArray& bytes)
    {
        // Has to come before the view is made: with no bytes, size - 1 is -1, which turns into a
        // huge std::size_t.
        if (bytes.isEmpty())
            return;
        const std::string_view body(bytes.constData() + 1, std::size_t(bytes.size() - 1));
        const std::int64_t user = 1;
        try {
            const devservice::Json request = devservice::parseJsonObject(body);
            // The remainder picks the request: 'A' is 65 and gives 5, the favorites toggle. The
            // cast matters because char may be signed, and 0xFF would then give -1 and match no
            // case. Changing the divisor gives existing corpus files a different meaning.
            switch (static_cast<unsigned char>(bytes[0]) % 10) {
            case 0:
                _accounts.registerUser(request);
                break;
            case 1:
                _accounts.login(request, "127.0.0.1");
                break;
            case 2:
                _accounts.verify(request, "127.0.0.1");
                break;
            case 3:
                _accounts.resend(request);
                break;
            case 4:
                _accounts.changeUsername(user, request);
                break;
            case 5:
                _favorites.toggle(user, request);
                break;
            case 6:
                _shared.share(request);
                break;
            case 7:
                _friends.request(user, request);
                break;
            case 8:
                _profiles.update(user, request);
                break;
            case 9:
                _imports.start(user, request);
                break;
            }
        } catch (const devservice::ApiError&) {
        }
    }

    // A picture upload: the first line is the Content-Type header, the rest the bytes.
    void upload(const QByteArray& bytes)
    {
        const auto [typeLine, bodyBytes] = contentTypeAndBody(bytes);
        // These views own nothing; they stay valid because the two arrays above live until the end
        // of the method.
        const std::string_view contentType(typeLine.constData(), std::size_t(typeLine.size()));
        const std::string_view body(bodyBytes.constData(), std::size_t(bodyBytes.size()));
        // The lowest bit of the last body byte picks the picture kind, and the byte stays in the
        // body. A JPEG ending in 0xD9 goes to the banner, a PNG ending in 0x82 to the avatar, as
        // does an empty body.
        const bool banner = !body.empty() && (static_cast<unsigned char>(body.back()) & 1);
        try {
            const devservice::Json answer = _profiles.uploadImage(
                1, banner ? devservice::ImageKind::Banner : devservice::ImageKind::Avatar, contentType, body);
            // Reached only when the upload was accepted, since a refusal leaves through ApiError.
            // The kept bytes must then open with the PNG or the JPEG signature.
            expect(body.starts_with("\x89PNG\r\n\x1a\n") || body.starts_with("\xFF\xD8\xFF"),
                   "only what looks like a PNG or JPEG picture is kept");
            expect(answer.contains(banner ? "banner_url" : "avatar_url"), "a kept picture has an address");
        } catch (const devservice::ApiError&) {
        }
    }

private:
    // Members are constructed in this order, whatever the initializer list says. The database,
    // catalogue, mailbox and throttle come before the parts that take them, and the favorites
    // before the imports.
    devservice::Database _db;
    devservice::Catalogue _catalogue;
    devservice::DevMailbox _mailbox;
    devservice::AttemptThrottle _throttle;
    devservice::Accounts _accounts;
    devservice::Favorites _favorites;
    devservice::SharedTracks _shared;
    devservice::Friends _friends;
    devservice::Profiles _profiles;
    devservice::ImportJobs _imports;
};

// Built on first use, so runs of the other readers do not pay for it. Rows written by one input
// are still there for later ones, and an outcome can depend on the inputs before it.
ServiceParts& serviceParts()
{
    static ServiceParts* parts = new ServiceParts; // leaked on purpose: readers may run until exit
    return *parts;
}

void readServiceRequest(const QByteArray& bytes)
{
    serviceParts().handle(bytes);
}

void readImageUpload(const QByteArray& bytes)
{
    serviceParts().upload(bytes);
}

// The names are lookup keys, so renaming one breaks the build settings and corpus folders that use
// it. The count has to match the rows: a larger one would compile and leave entries with a null
// function.
constexpr std::array<FuzzReaders::Reader, 14> kReaders{{
    {"track", readTrack},
    {"player_state", readPlayerState},
    {"store_file", readStoreFile},
    {"download_meta", readDownloadMeta},
    {"lyrics", readLyrics},
    {"pending_likes", readPendingLikes},
    {"update_offer", readUpdateOffer},
    {"launch_arguments", readLaunchArguments},
    {"instance_message", readInstanceMessage},
    {"service_answer", readServiceAnswer},
    {"service_request", readServiceRequest},
    {"image_upload", readImageUpload},
    {"screen_answer", FuzzReaders::readScreenAnswer},
    {"service_http", FuzzReaders::readServiceHttp},
}};

} // namespace

namespace FuzzReaders {

// The span points into a constant table with static storage, so it stays valid for the whole run.
std::span<const Reader> all()
{
    return kReaders;
}

// Matches the whole name, case included, and returns null for an unknown one; the caller has to
// check before using it.
const Reader* find(const QString& name)
{
    for (const Reader& reader : kReaders) {
        if (name == QLatin1String(reader.name))
            return &reader;
    }
    return nullptr;
}

} // namespace FuzzReaders
