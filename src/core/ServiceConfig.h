#pragma once

#include <QString>

namespace ServiceConfig {

// The service's base URL when the player has none saved: SONVIRA_BASE_URL when set, else the
// build's default (the local music service). No trailing slash.
QString defaultBaseUrl();

// The publisher's Ed25519 public key (base64) that update packages must be signed with:
// SONVIRA_UPDATE_PUBLIC_KEY when set (the local music service's own key, in tests and local runs),
// else the build's default.
QString updatePublicKey();

// Whether an update offer without a signature is refused (a build setting, on by default).
bool unsignedUpdatesRefused();

} // namespace ServiceConfig
