#pragma once

#include "core/Likes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Whether one track is liked, as a property a control binds to:
//   LikeStatus { id: like; likes: Likes; trackId: root.trackId }   ... like.liked
// `liked` is announced only when it moves for this track.
class LikeStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Likes* likes READ likes WRITE setLikes NOTIFY likesChanged REQUIRED)
    Q_PROPERTY(QString trackId READ trackId WRITE setTrackId NOTIFY trackIdChanged)
    Q_PROPERTY(bool liked READ liked NOTIFY likedChanged)

public:
    using QObject::QObject;

    Likes* likes() const { return _likes; }
    void setLikes(Likes* likes);
    const QString& trackId() const { return _trackId; }
    void setTrackId(const QString& id);
    bool liked() const { return _liked; }

signals:
    void likesChanged();
    void trackIdChanged();
    void likedChanged();

private:
    void _update();

    QPointer<Likes> _likes;
    QString _trackId;
    bool _liked = false;
};
