#pragma once

#include "core/KeyValueStore.h"
#include "core/Settings.h"
#include "core/Track.h"
#include "playback/PlayerProvider.h"
#include "service/ApiService.h"
#include "ui/TrackListModel.h"
#include "ui/TrackSearch.h"
#include "ui/library/CoverCollageModel.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// The home screen's list: the popular tracks or the wave (switched by the chip), replaced by the
// search results while the search text is not blank. Each row is one track.
//
// Each list received is kept in the store with the time it came (for the signed-in user); while the
// service cannot be reached the last one kept is shown, marked by savedNote, and the lists are
// fetched again, silently, once the service is back.
class HomeModel : public TrackListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ApiService* api READ api WRITE setApi NOTIFY apiChanged)
    Q_PROPERTY(PlayerProvider* player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(bool recMode READ recMode WRITE setRecMode NOTIFY recModeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool searchMode READ searchMode NOTIFY searchModeChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(bool canLoadMore READ canLoadMore NOTIFY rowsShownChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY rowsShownChanged)
    Q_PROPERTY(CoverCollageModel* collage READ collage CONSTANT)
    // Where the lists received are kept; without it nothing is kept.
    Q_PROPERTY(KeyValueStore* store READ store WRITE setStore NOTIFY storeChanged)
    // "сохранено сегодня в 07:52" while the popular list or wave shown is the one kept from before;
    // empty for a list received in this run and for search results.
    Q_PROPERTY(QString savedNote READ savedNote NOTIFY rowsShownChanged)

public:
    static constexpr int kSearchDebounceMs = TrackSearch::kDebounceMs;
    static constexpr int kSearchLimit = 50;
    static constexpr int kWaveStep = 10;
    // A burst of likes in wave mode reloads the wave once, this long after the last like.
    static constexpr int kLikesSettleMs = 1200;

    explicit HomeModel(QObject* parent = nullptr);

    ApiService* api() const { return _api; }
    // The first service set starts loading the popular list.
    void setApi(ApiService* api);
    PlayerProvider* player() const { return _player; }
    void setPlayer(PlayerProvider* player);
    KeyValueStore* store() const { return _store; }
    // Shows the kept lists at once where nothing was received yet.
    void setStore(KeyValueStore* store);

    // The mark of a list kept since `fetchedAt`, read at `now` (both in any time zone; shown in local time).
    static QString savedNote(const QDateTime& fetchedAt, const QDateTime& now);
    QString savedNote() const;

    bool recMode() const { return _recMode; }
    // Turning the wave on loads it when it was never fetched in this run.
    void setRecMode(bool on);
    bool loading() const { return _loadingPopular || _loadingWave; }
    const QString& searchText() const { return _search.text(); }
    // Every edit restarts the debounce; blank text leaves search mode at once and sends nothing.
    void setSearchText(const QString& text);
    bool searchMode() const { return _searchMode; }
    bool searching() const { return _search.searching(); }
    bool canLoadMore() const { return !_searchMode && _recMode && _waveShown < _wave.size(); }

    // The list shown now, in row order.
    const QList<Track>& shown() const { return tracks(); }
    // The first four shown tracks that have a cover.
    CoverCollageModel* collage() { return &_collage; }

    // Fetches the shown home list again (a fresh wave in wave mode).
    Q_INVOKABLE void reload();
    // Shows ten more wave tracks.
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void clearSearch() { setSearchText(QString()); }
    // Plays the shown list from that row.
    Q_INVOKABLE void play(int row);
    // Plays the shown list in a random order.
    Q_INVOKABLE void playShuffled();

signals:
    void apiChanged();
    void playerChanged();
    void storeChanged();
    void recModeChanged();
    void loadingChanged();
    void searchTextChanged();
    void searchModeChanged();
    void searchingChanged();
    void rowsShownChanged();

private:
    void setLoading(bool& flag, bool value);
    void setSearchMode(bool value);
    // Recomputes the shown list from the mode and the fetched lists.
    void updateShown();
    void onFavoritesChanged();
    void rebuildWaveFromFavorites();

    QCoro::Task<> _loadPopular();
    QCoro::Task<> _loadWave(bool refresh);
    // The kept lists in place of the empty ones, once the store has been read.
    QCoro::Task<> _showSaved();
    void _restoreSaved();
    void _keep(const SettingKey<QByteArray>& key, const QList<Track>& tracks);
    QString _user() const;
    // Back online: the lists shown so far are fetched again.
    void _refresh();

    QPointer<ApiService> _api;
    QPointer<PlayerProvider> _player;
    QPointer<KeyValueStore> _store;
    QList<Track> _popular, _wave, _results;
    // When the kept list shown was received; invalid for a list received in this run.
    QDateTime _popularSavedAt, _waveSavedAt;
    int _waveShown = kWaveStep;
    bool _recMode = false;
    bool _loadingPopular = false;
    bool _loadingWave = false;
    bool _searchMode = false;
    TrackSearch _search{kSearchLimit};
    CoverCollageModel _collage;
    QTimer _favoritesTimer;
    QMetaObject::Connection _favoritesListener;
    QMetaObject::Connection _connectionListener;
};
