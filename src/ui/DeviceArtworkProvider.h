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
        const QImage image = read(*_artwork, id, requestedSize);
        if (size)
            *size = image.size();
        return image;
    }

    // The pictures, for a cover that reads one off the UI thread; they outlive the provider.
    std::shared_ptr<const FolderMediaLibrary::Artwork> artwork() const { return _artwork; }

    // The song's picture covering `size`; null for an id that is not a song's number.
    static QImage read(const FolderMediaLibrary::Artwork& artwork, const QString& id, const QSize& size)
    {
        bool number = false;
        const qint64 song = id.toLongLong(&number);
        return number ? artwork.image(song, size) : QImage();
    }

private:
    std::shared_ptr<const FolderMediaLibrary::Artwork> _artwork;
};
