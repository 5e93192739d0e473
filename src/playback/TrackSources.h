#pragma once

#include "core/Track.h"
#include "playback/AudioSource.h"

#include <functional>
#include <optional>

class ServiceAddresses;

// Where each track plays from, and how the media session names it: the downloaded or on-device
// file when there is one, a "device:" address from disk (never through the proxy), else the
// service's stream.
class TrackSources
{
public:
    using LocalAudioPathLookup = std::function<std::optional<QString>(const QString& trackId)>;

    explicit TrackSources(const ServiceAddresses* addresses) : _addresses(addresses) {}

    // Until it is set, every track streams.
    void setLocalAudioPathLookup(LocalAudioPathLookup lookup) { _localAudioPath = std::move(lookup); }

    AudioSource sourceFor(const Track& track) const;
    // Each track's source, in the list's order.
    QList<AudioSource> sourcesFor(const QList<Track>& tracks) const;
    // The media session's tag: id, title, artist and the cover's address (never a data: address).
    AudioSource::Tag tagFor(const Track& track) const;

private:
    const ServiceAddresses* _addresses;
    LocalAudioPathLookup _localAudioPath;
};
