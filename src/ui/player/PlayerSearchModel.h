#pragma once

#include "playback/PlayerProvider.h"
#include "service/ApiService.h"
#include "ui/TrackListModel.h"
#include "ui/TrackSearch.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The full player's search: results for the text typed into its field, one row per track, searched
// as the listener types (TrackSearch: the debounce, late answers dropped).
class PlayerSearchModel : public TrackListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(PlayerProvider* player READ player WRITE setPlayer NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    static constexpr int kDebounceMs = TrackSearch::kDebounceMs;

    explicit PlayerSearchModel(QObject* parent = nullptr);

    ApiService* api() const { return _api; }
    void setApi(ApiService* api);
    PlayerProvider* player() const { return _player; }
    void setPlayer(PlayerProvider* player);

    const QString& text() const { return _search.text(); }
    // Every edit restarts the debounce; blank text empties the results at once and sends nothing.
    void setText(const QString& text);
    bool searching() const { return _search.searching(); }

    // Searches the text now (the keyboard's search key).
    Q_INVOKABLE void searchNow() { _search.searchNow(); }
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

    QPointer<ApiService> _api;
    QPointer<PlayerProvider> _player;
    TrackSearch _search{ApiService::kSearchLimit};
};
