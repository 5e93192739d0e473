#pragma once

#include "core/Track.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// The full player's search: results for the text typed into its field, one row per track. The
// search goes out 420 ms after the last keystroke, and an answer for any query but the latest one
// sent is dropped, so a late answer never covers newer results.
class PlayerSearchModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(PlayerProvider* player READ player WRITE setPlayer NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { TrackRole = Qt::UserRole + 1, TitleRole, ArtistRole, DurationRole };

    static constexpr int kDebounceMs = 420;

    explicit PlayerSearchModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ApiService* api() const { return _api; }
    void setApi(ApiService* api);
    PlayerProvider* player() const { return _player; }
    void setPlayer(PlayerProvider* player);

    const QString& text() const { return _text; }
    // Every edit restarts the debounce; blank text empties the results at once and sends nothing.
    void setText(const QString& text);
    bool searching() const { return _searching; }

    // Searches the text now (the keyboard's search key).
    Q_INVOKABLE void searchNow();
    // Replaces the queue with the row's track alone and plays it.
    Q_INVOKABLE void play(int row);
    // Empties the text and the results.
    Q_INVOKABLE void clear() { setText(QString()); }

signals:
    void servicesChanged();
    void textChanged();
    void searchingChanged();
    void countChanged();

private:
    void _setResults(QList<Track> results);
    void _setSearching(bool searching);
    QCoro::Task<> _search(QString query);

    QPointer<ApiService> _api;
    QPointer<PlayerProvider> _player;
    QString _text;
    QList<Track> _results;
    bool _searching = false;
    // The trimmed query last sent; empty after the text was cleared.
    QString _lastQuery;
    QTimer _debounce;
};
