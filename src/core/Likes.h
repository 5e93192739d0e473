#pragma once

#include "core/LikesMap.h"
#include "core/QmlRootInstance.h"
#include "core/Track.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The listener's likes, the one place that knows whether a track is liked: mirrored from the
// service, changed by the like service and saved with the player's state. Views bind to it through
// LikeStatus (one track) and the list models' liked role.
class Likes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    // No default constructor: QML gets the root's likes from create(), never a fresh empty set.
    explicit Likes(QObject* parent);

    static Likes* create(QQmlEngine*, QJSEngine*) { return QmlRootInstance<Likes>::get(); }

    Q_INVOKABLE bool contains(const QString& id) const { return !id.isEmpty() && _tracks.contains(id); }
    const QList<Track>& tracks() const { return _tracks.tracks(); }
    int count() const { return int(_tracks.tracks().size()); }
    // Moves with every change, so that savers and caches can tell whether the list moved.
    quint64 revision() const { return _revision; }

    // The listener's like or unlike of one id: an id not liked yet is liked with `stored` (nothing
    // is stored when its id is another one), a liked id is unliked. Gives the new state; an empty id
    // gives false and changes nothing.
    bool toggle(const QString& id, const Track& stored);
    // A like keeps the track's place when it is there already.
    void insert(const Track& track);
    void remove(const QString& id);
    // In the given order; tracks without an id are left out.
    void replace(const QList<Track>& tracks);
    void clear();

signals:
    // After every change: single likes, a replacement (the service's list, the restore), a clear.
    void changed();
    // At the end of every toggle.
    void toggled();

private:
    void _changed();

    LikesMap _tracks;
    quint64 _revision = 0;
};
