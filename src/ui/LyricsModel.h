#pragma once

#include "core/Track.h"
#include "library/DownloadsProvider.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"
#include "ui/LyricLinesModel.h"
#include "ui/LyricsCache.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// The phone player's lyrics: the current track's lines (trimmed, blank ones left out), whether they
// are loading, the message shown instead of them, and the line that is sung now.
//
// It loads when the current track's id changes while a view shows lyrics (`shown`; hidden, it only
// lets the old track's lines go, and loads when shown again): a downloaded track's stored record
// first, without a request, else through the process-wide LyricsCache, which the desktop player
// view's lyrics share. It numbers its loads so that only the latest one lands, and asks nothing
// again for a track whose lyrics were not found while it stays current. `currentLine` is announced
// only when its index moves, never on a position tick that keeps the same line.
//
//   LyricsModel { player: PlayerProvider; api: ApiService; downloads: DownloadsProvider; shown: visible }
class LyricsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayerProvider* player READ player WRITE setPlayer NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(DownloadsProvider* downloads READ downloads WRITE setDownloads NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(LyricLinesModel* lines READ lines CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QString trackId READ trackId NOTIFY trackIdChanged)
    Q_PROPERTY(bool timed READ timed NOTIFY timedChanged)
    Q_PROPERTY(int currentLine READ currentLine NOTIFY currentLineChanged)

public:
    static inline const QString notFound = QStringLiteral("Текст не найден");
    static inline const QString loadFailed = QStringLiteral("Ошибка загрузки");
    // Height of a row of the full lyrics list, and how many rows it shows above the current one.
    static constexpr int kRowHeight = 56;

    explicit LyricsModel(QObject* parent = nullptr);

    PlayerProvider* player() const { return _player; }
    void setPlayer(PlayerProvider* player);
    ApiService* api() const { return _api; }
    void setApi(ApiService* api);
    DownloadsProvider* downloads() const { return _downloads; }
    void setDownloads(DownloadsProvider* downloads);
    bool shown() const { return _shown; }
    // Showing a view of the lyrics loads the current track's when they are not held yet.
    void setShown(bool shown);

    LyricLinesModel* lines() { return &_lines; }
    bool loading() const { return _loading; }
    // Empty while there is none to show.
    const QString& message() const { return _message; }
    // The track whose lyrics are held or loading; empty after a reset.
    const QString& trackId() const { return _trackId; }
    bool timed() const { return _timed; }
    int currentLine() const { return _currentLine; }

    // The texts of at most six lines from `index` (bounded to the lines).
    Q_INVOKABLE QStringList textsFrom(int index) const;
    // The full list's scroll offset that shows `line` third from the top of `count` lines, in a view
    // `viewHeight` tall: never past the last line, so the list is never left outside its bounds.
    Q_INVOKABLE static int offsetForLine(int line, int count, int viewHeight);

signals:
    void servicesChanged();
    void shownChanged();
    void loadingChanged();
    void messageChanged();
    void trackIdChanged();
    void timedChanged();
    void currentLineChanged();

private:
    // Starts following the player once all three shared objects are there.
    void _follow();
    void _onCurrentChanged();
    void _updateCurrentLine();
    void _reset();
    void _setLines(QList<LyricLine> lines);
    void _setLoading(bool loading);
    void _setMessage(const QString& message);
    void _setTrackId(const QString& id);
    void _apply(LyricsCache::Answer read);
    QCoro::Task<> _load(Track track);

    QPointer<PlayerProvider> _player;
    QPointer<ApiService> _api;
    QPointer<DownloadsProvider> _downloads;
    bool _following = false;
    bool _shown = false; // nothing is asked for before a view says it shows the lyrics
    LyricLinesModel _lines;
    bool _loading = false;
    QString _message;
    QString _trackId;
    bool _timed = false;
    int _currentLine = 0;
    // Number of the latest load; an answer for any other number is dropped.
    int _request = 0;
};
