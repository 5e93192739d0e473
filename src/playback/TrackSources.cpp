/*
 * Builds a track's tag for the media session and its location, chosen in a fixed order: the
 * lookup's file, then a "device:" address with the prefix cut off, else the service's stream, so
 * the lookup wins even for a "device:" track.
 */
#include "playback/TrackSources.h"

#include "core/ServiceAddresses.h"

using namespace Qt::StringLiterals;

AudioSource::Tag TrackSources::tagFor(const Track& track) const
{
    AudioSource::Tag tag;
    tag.id = track.id();
    tag.title = track.title();
    if (!track.artist().isEmpty())
        tag.artist = track.artist();
    const QString cover = _addresses->coverUrl(track);
    // Pictures inside the program ("image:", music on this computer) mean nothing to the desktop.
    if (!cover.isEmpty() && !cover.startsWith("data:"_L1) && !cover.startsWith("image:"_L1)) {
        // Strict parsing makes a malformed address invalid instead of repairing it, and the tag
        // then goes without a picture.
        const QUrl art(cover, QUrl::StrictMode);
        if (art.isValid())
            tag.art = art;
    }
    return tag;
}

AudioSource TrackSources::sourceFor(const Track& track) const
{
    AudioSource source;
    source.tag = tagFor(track);

    static constexpr auto devicePrefix = "device:"_L1;
    // Calling an empty std::function throws, so an unset lookup is tested for first.
    if (const auto path = _localAudioPath ? _localAudioPath(track.id()) : std::nullopt) {
        source.kind = AudioSource::Kind::File;
        source.location = *path;
    } else if (track.url().startsWith(devicePrefix)) {
        source.kind = AudioSource::Kind::File;
        source.location = track.url().mid(devicePrefix.size());
    } else {
        source.kind = AudioSource::Kind::Stream;
        source.location = _addresses->streamUrl(track);
    }
    return source;
}

QList<AudioSource> TrackSources::sourcesFor(const QList<Track>& tracks) const
{
    QList<AudioSource> sources;
    sources.reserve(tracks.size());
    for (const Track& track : tracks)
        sources.append(sourceFor(track));
    return sources;
}
