#pragma once

#include "core/Track.h"
#include "service/ApiService.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <qcorotask.h>

// A search as the listener types it. The query goes out 420 ms after the last edit (or at once on
// searchNow()); blank text sends nothing and clears at once; the same query is not sent twice in a
// row; an answer for any query but the latest one sent is dropped, so a late answer never covers
// newer results. The debounce is a child timer named "searchDebounce", so that a test can follow it.
class TrackSearch : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDebounceMs = 420;

    // `limit` is the most results one answer may bring.
    explicit TrackSearch(int limit, QObject* parent = nullptr);

    void setApi(ApiService* api) { _api = api; }
    const QString& text() const { return _text; }
    // Every edit restarts the debounce. False when the text is the one held.
    bool setText(const QString& text);
    bool searching() const { return _searching; }
    void searchNow();

signals:
    void searchingChanged();
    // The text became blank: there are no results any more.
    void cleared();
    void answered(QList<Track> results);

private:
    void _setSearching(bool searching);
    QCoro::Task<> _search(QString query);

    const int _limit;
    QPointer<ApiService> _api;
    QString _text;
    bool _searching = false;
    // The trimmed query last sent; empty after the text was cleared.
    QString _lastQuery;
    QTimer _debounce;
};
