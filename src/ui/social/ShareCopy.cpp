/*
 * Fetches a track's share text in a coroutine that takes its own copy of the track, since the
 * caller's reference may end during the wait.
 */
#include "ui/social/ShareCopy.h"

#include <QClipboard>
#include <QGuiApplication>

void ShareCopy::setApi(ApiService* api)
{
    if (_api == api)
        return;
    _api = api;
    emit apiChanged();
}

void ShareCopy::copy(const Track& track)
{
    if (_api && track.isValid())
        _copy(track);
}

QCoro::Task<> ShareCopy::_copy(Track track)
{
    // This object may be destroyed before the text arrives.
    QPointer<ShareCopy> self(this);
    QCoro::Task<QString> shareText = _api->trackShareText(std::move(track));
    const QString text = co_await shareText;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        co_return;
    clipboard->setText(text);
    if (self)
        emit self->copied();
}
