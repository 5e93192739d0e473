#pragma once

#include "core/QmlRootInstance.h"
#include "library/MediaLibrary.h"
#include "library/MusicIndex.h"

#include <QFuture>

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>

#include <memory>

// The desktop's media library: the music under one folder (the user's music folder), indexed on a
// worker thread into a small SQLite file so that a rescan of an unchanged folder reads no file.
// Reading it needs no permission. Its songs' pictures are served by id from any thread (artwork()).
class FolderMediaLibrary : public MediaLibrary
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DeviceMusic)
    QML_SINGLETON

public:
    // The pictures of the songs listed last, by song id; safe to use from any thread.
    class Artwork
    {
    public:
        // The songs listed by a scan, and those of files opened by themselves, which stay.
        void setPaths(QHash<qint64, QString> paths);
        void addPaths(const QHash<qint64, QString>& paths);
        // A null image for an id that was not listed or a song without a picture.
        QImage image(qint64 id, const QSize& size) const;

    private:
        mutable QMutex _mutex;
        QHash<qint64, QString> _paths;
        QHash<qint64, QString> _opened;
    };

    FolderMediaLibrary(QString folder, QString indexPath, QObject* parent = nullptr);

    static FolderMediaLibrary* create(QQmlEngine*, QJSEngine*)
    {
        return QmlRootInstance<FolderMediaLibrary>::get();
    }

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<std::optional<QList<DeviceSong>>> songs() override;

    // The songs of files opened by themselves, in the order given, with ids from the same index;
    // none at a place whose file is missing or does not play, and none as a whole when the index
    // cannot be used.
    QCoro::Task<std::optional<QList<std::optional<DeviceSong>>>> songsFor(QStringList paths);

    std::shared_ptr<const Artwork> artwork() const { return _artwork; }
    const QString& folder() const { return _folder; }

private:
    QString _folder;
    QString _indexPath;
    std::shared_ptr<Artwork> _artwork = std::make_shared<Artwork>();
    QFuture<std::optional<MusicIndex::Scan>> _running;
};
