#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// One item of the audio player's source list: a local file or a stream address, with the tag the
// media session shows for it.
struct AudioSource
{
    enum class Kind { File, Stream };

    struct Tag
    {
        QString id;
        QString title;
        std::optional<QString> artist;
        std::optional<QUrl> art;
    };

    Kind kind = Kind::Stream;
    QString location; // a file path for Kind::File, an absolute URL for Kind::Stream
    Tag tag;
};
