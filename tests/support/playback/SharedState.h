#pragma once

#include "core/Likes.h"
#include "core/ServiceAddresses.h"
#include "core/SessionState.h"
#include "playback/PlayerProvider.h"

#include <functional>

// The shared objects below the player as the root builds them: the session (with `defaultBase` as
// the service's default address), the addresses built on it and the likes. Declare it before the
// objects that use it, so that it goes after them.
struct SharedState
{
    explicit SharedState(std::function<QString()> defaultBase)
        : session(std::move(defaultBase)), addresses(&session)
    {
    }

    PlayerProvider::Shared forPlayer(KeyValueStore* store) { return {store, &session, &likes, &addresses}; }

    SessionState session;
    ServiceAddresses addresses;
    Likes likes{nullptr};
};
