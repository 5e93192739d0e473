/*
 * Fills a track list from a text search: edits go to the search object, whose cleared and answered
 * signals both replace the rows through _setResults().
 */
#include "ui/player/PlayerSearchModel.h"

PlayerSearchModel::PlayerSearchModel(QObject* parent) : TrackListModel(parent)
{
    // Parented so that it follows the model to another thread; as a member it is destroyed before
    // the QObject base deletes its children, so it is not deleted twice.
    _search.setParent(this);
    connect(&_search, &TrackSearch::searchingChanged, this, &PlayerSearchModel::searchingChanged);
    connect(&_search, &TrackSearch::cleared, this, [this] { _setResults({}); });
    connect(&_search, &TrackSearch::answered, this, &PlayerSearchModel::_setResults);
}

void PlayerSearchModel::setApi(ApiService* api)
{
    if (_api == api)
        return;
    _api = api;
    _search.setApi(api);
    emit servicesChanged();
}

void PlayerSearchModel::setPlayer(PlayerProvider* player)
{
    if (_player == player)
        return;
    _player = player;
    emit servicesChanged();
}

void PlayerSearchModel::setText(const QString& text)
{
    if (_search.setText(text))
        emit textChanged();
}

void PlayerSearchModel::play(int row)
{
    if (_player && row >= 0 && row < tracks().size())
        _player->playList({tracks()[row]}, 0);
}

void PlayerSearchModel::_setResults(QList<Track> results)
{
    // Compared first, because setTracks() replaces the old rows and the move gives the new ones
    // away.
    const bool countMoves = tracks().size() != results.size();
    setTracks(std::move(results));
    if (countMoves)
        emit countChanged();
}
