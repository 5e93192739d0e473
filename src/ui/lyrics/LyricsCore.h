#pragma once

#include "core/Track.h"
#include "library/DownloadsProvider.h"
#include "playback/Lyrics.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"
#include "ui/lyrics/LyricLinesModel.h"
#include "ui/lyrics/LyricsCache.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <optional>

// The current track's lyrics for a view, shared by the phone's (LyricsModel) and the desktop's
// (DesktopLyricsModel): the lines, whether they are loading, the message shown instead of them,
// whether they follow the position, the line that is sung now and the countdown before the first.
//
// It loads while a view shows lyrics (`shown`): a downloaded track's stored record first (when the
// policy reads downloads), else the record held in the process-wide LyricsCache, else the cache's
// request, which every view that needs it waits for. It numbers its loads so that only the latest one
// lands, and asks nothing again for the lyrics it holds (also when they were not found) while their
// track stays current. `currentLine` and `countdown` are announced only when they move. What differs
// between the views is the Policy.
class LyricsCore : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(PlayerProvider* player READ player WRITE setPlayer NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(LyricLinesModel* lines READ lines CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(int currentLine READ currentLine NOTIFY currentLineChanged)

public:
    static inline const QString notFound = QStringLiteral("Текст не найден");

    struct Policy
    {
        // The message for a record that says found but does not read.
        QString loadFailed;
        // A downloaded track's stored record is read first, without a request; the view follows the
        // player only once it has the downloads.
        bool readsDownloads;
        // Lyrics are held per track id, or per "artist|title" (tracks with the same artist and title
        // share them).
        enum class Key { TrackId, ArtistTitle } key;
        // Trimmed: each text trimmed and the blank lines left out; AsGiven: as the record gives them.
        Lyrics::Texts texts;
        // ByTimes: the lines follow the position when one starts after 0 s, line 0 is current before
        //   the first timed line and for untimed lines, and there is no countdown.
        // BySyncedFlag: they follow it when the record says synced, -1 is current before the first
        //   line and for unsynced lyrics, and 3, 2, 1 count down the last seconds before the first.
        enum class Timing { ByTimes, BySyncedFlag } timing;
        // Hidden, everything stays as it was (the view animates every change of line, seen or not);
        // otherwise the line follows the position and a track that went lets its lines go.
        bool hiddenKeepsAll;
        // Without a current track the lyrics are let go; otherwise the last track's stay.
        bool clearsWithoutTrack;
    };

    LyricsCore(Policy policy, bool shown, QObject* parent = nullptr);

    PlayerProvider* player() const { return _player; }
    void setPlayer(PlayerProvider* player);
    ApiService* api() const { return _api; }
    void setApi(ApiService* api);
    bool shown() const { return _shown; }
    // Showing a view of the lyrics loads the current track's when they are not held yet.
    void setShown(bool shown);

    LyricLinesModel* lines() { return &_lines; }
    bool loading() const { return _loading; }
    // Empty while there is none to show.
    const QString& message() const { return _message; }
    int currentLine() const { return _currentLine; }

signals:
    void servicesChanged();
    void shownChanged();
    void loadingChanged();
    void messageChanged();
    void currentLineChanged();
    // For the views' own properties: what the lyrics held are kept under, whether the lines follow
    // the position, the countdown.
    void heldChanged();
    void timedChanged();
    void countdownChanged();

protected:
    DownloadsProvider* downloads() const { return _downloads; }
    void setDownloads(DownloadsProvider* downloads);
    // What the lyrics held are kept under (a track id or "artist|title"); none after they were let go.
    const std::optional<QString>& held() const { return _key; }
    const QList<LyricLine>& heldLines() const { return _lines.lines(); }
    // Whether the lines follow the position (Policy::Timing).
    bool timed() const { return _timed; }
    int countdown() const { return _countdown; }

private:
    // Starts following the player once the shared objects are there.
    void _follow();
    void _onTrackChanged();
    // Loads the current track's lyrics unless they are held (or lets them go without a track).
    void _ensure();
    QString _keyOf(const Track& track) const;
    QCoro::Task<> _load(Track track);
    void _apply(LyricsCache::Answer read);
    // Drops what is held and any answer on its way; `key` is what is held then.
    void _letGo(std::optional<QString> key);
    void _show(QList<LyricLine> lines, bool timed, const QString& message);
    void _updatePosition();
    void _setLoading(bool loading);
    void _setKey(std::optional<QString> key);

    const Policy _policy;
    QPointer<PlayerProvider> _player;
    QPointer<ApiService> _api;
    QPointer<DownloadsProvider> _downloads;
    bool _following = false;
    bool _shown;
    LyricLinesModel _lines;
    bool _loading = false;
    QString _message;
    bool _timed = false;
    int _currentLine;
    int _countdown = 0;
    std::optional<QString> _key;
    // Number of the latest load; an answer for any other number is dropped.
    int _loads = 0;
};
