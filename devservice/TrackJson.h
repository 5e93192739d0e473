#pragma once

#include "Catalogue.h"
#include "JsonInput.h"

namespace devservice {

// A track object sent by the client, read by the client's own rules (the id from "id" or "key" as
// text, a title defaulting to "Без названия", "hitmo" as the source, ...) and written back in the
// track record's member order. A catalogue track always comes back as the catalogue has it.
// Throws ApiError(400) for a value that is no track or has no id.
Json normalisedTrack(const Json& value, const Catalogue& catalogue);

} // namespace devservice
