#pragma once

#include <QString>

namespace ServiceConfig {

// The service's base URL when the player has none saved: SONVIRA_BASE_URL when set, else the
// build's default (the local music service). No trailing slash.
QString defaultBaseUrl();

} // namespace ServiceConfig
