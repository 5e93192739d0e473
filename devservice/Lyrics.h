#pragma once

#include "Catalogue.h"

namespace devservice {

// The lyrics record of a catalogue track: {"found", "synced", "lines": [{"time", "text"}]}, with
// times in seconds for synced lyrics and without them for plain ones; {"found": false} when the
// track has none (or is no catalogue track).
Json lyricsOf(const CatalogueTrack* track);

} // namespace devservice
