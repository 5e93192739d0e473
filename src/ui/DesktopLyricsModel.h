#pragma once

#include "core/Track.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"
#include "ui/LyricLinesModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// The desktop player view's lyrics column: the lines of the current track as the record gives them,
// whether they are synced, the message shown instead of them, the current line and the countdown
// before the first line.
//
// Found records are kept in the process-wide LyricsCache under "artist|title", so tracks with the
// same artist and title share one record, a track shown again costs no request, and a request the
// phone's player view has on its way is waited for rather than sent again. While the column
// is hidden (`shown` false) nothing is requested, and the current line and the countdown stay as they
// were. `currentLine` is -1 before the first line and for lyrics that are not synced; it and
// `countdown` are announced only when they move.
//
//   DesktopLyricsModel { player: PlayerProvider; api: ApiService; shown: root.showLyrics }
class DesktopLyricsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayerProvider* player READ player WRITE setPlayer NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(LyricLinesModel* lines READ lines CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool synced READ synced NOTIFY syncedChanged)
    Q_PROPERTY(int currentLine READ currentLine NOTIFY currentLineChanged)
    Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged)

public:
    static inline const QString notFound = QStringLiteral("Текст не найден");
    static inline const QString loadFailed = QStringLiteral("Не удалось загрузить текст");

    explicit DesktopLyricsModel(QObject* parent = nullptr);

    PlayerProvider* player() const { return _player; }
    void setPlayer(PlayerProvider* player);
    ApiService* api() const { return _api; }
    void setApi(ApiService* api);
    bool shown() const { return _shown; }
    // Showing the column loads the current track's lyrics when they are not held yet.
    void setShown(bool shown);

    LyricLinesModel* lines() { return &_lines; }
    bool loading() const { return _loading; }
    const QString& message() const { return _message; }
    bool synced() const { return _synced; }
    int currentLine() const { return _currentLine; }
    // 3, 2 or 1 in the last three seconds before the first synced line; 0 otherwise.
    int countdown() const { return _countdown; }

signals:
    void servicesChanged();
    void shownChanged();
    void loadingChanged();
    void messageChanged();
    void syncedChanged();
    void currentLineChanged();
    void countdownChanged();

private:
    void _follow();
    void _ensureLyrics();
    void _show(QList<LyricLine> lines, bool synced, const QString& message);
    void _updatePosition();
    void _setLoading(bool loading);
    QCoro::Task<> _request(Track track, QString key);

    QPointer<PlayerProvider> _player;
    QPointer<ApiService> _api;
    bool _following = false;
    bool _shown = true;
    LyricLinesModel _lines;
    bool _loading = false;
    QString _message;
    bool _synced = false;
    int _currentLine = -1;
    int _countdown = 0;
    // The cache key of the lyrics on display; none before the first track was seen.
    std::optional<QString> _key;
};
