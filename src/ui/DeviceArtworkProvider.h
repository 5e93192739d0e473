#pragma once

#include "library/FolderMediaLibrary.h"

#include <QQuickImageProvider>

#include <memory>

// "image://deviceartwork/<song id>": the picture of a song of the music on this computer, read off
// the UI thread at the size asked for; no image when the song has none.
class DeviceArtworkProvider : public QQuickImageProvider
{
public:
    explicit DeviceArtworkProvider(std::shared_ptr<const FolderMediaLibrary::Artwork> artwork)
        : QQuickImageProvider(QQuickImageProvider::Image,
                              QQmlImageProviderBase::ForceAsynchronousImageLoading),
          _artwork(std::move(artwork))
    {
    }

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override
    {
        bool number = false;
        const qint64 song = id.toLongLong(&number);
        const QImage image = number ? _artwork->image(song, requestedSize) : QImage();
        if (size)
            *size = image.size();
        return image;
    }

private:
    std::shared_ptr<const FolderMediaLibrary::Artwork> _artwork;
};
