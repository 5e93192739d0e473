/*
 * Turns typed text into search requests and reports the outcome by signals, keeping no results
 * itself. setText() arms the timer, searchNow() filters out blank and repeated queries, and
 * _search() waits for the answer and emits it.
 */
#include "ui/TrackSearch.h"

TrackSearch::TrackSearch(int limit, QObject* parent) : QObject(parent), _limit(limit)
{
    // As a child the timer can be found by its object name and follows this object to another
    // thread.
    _debounce.setParent(this);
    _debounce.setObjectName(QStringLiteral("searchDebounce"));
    _debounce.setSingleShot(true);
    _debounce.setInterval(kDebounceMs);
    connect(&_debounce, &QTimer::timeout, this, &TrackSearch::searchNow);
}

bool TrackSearch::setText(const QString& text)
{
    if (_text == text)
        return false;
    _text = text;
    _debounce.stop();
    if (text.trimmed().isEmpty()) {
        // Done before cleared() is emitted, so its handlers see a finished state and an answer
        // still on its way no longer matches.
        _lastQuery.clear();
        _setSearching(false);
        emit cleared();
    } else {
        _debounce.start();
    }
    return true;
}

void TrackSearch::searchNow()
{
    _debounce.stop();
    const QString query = _text.trimmed();
    // The query is recorded only once it can be sent, so a call without an api does not block a
    // later one.
    if (query.isEmpty() || query == _lastQuery || !_api)
        return;
    _lastQuery = query;
    _search(query);
}

void TrackSearch::_setSearching(bool searching)
{
    if (_searching == searching)
        return;
    _searching = searching;
    emit searchingChanged();
}

QCoro::Task<> TrackSearch::_search(QString query)
{
    QPointer<TrackSearch> self(this);
    _setSearching(true);
    QCoro::Task<QList<Track>> answer = _api->search(query, _limit);
    QList<Track> tracks = co_await answer;
    // An answer for an older query, or one that came after the text was cleared, is dropped.
    if (!self || query != _lastQuery)
        co_return;
    _setSearching(false);
    emit answered(std::move(tracks));
}
