#pragma once

#include "playback/Loudness.h"

#include <QString>

#include <atomic>
#include <optional>

// Measures an item's loudness with libebur128 from its decoded audio: an mpv of its own (no video,
// no sound card) decodes it as fast as it can into a pipe as stereo at 48 kHz, as a listener's
// stereo output would play it.
namespace loudnessMeter {
// Blocks until the item has been decoded or `stop` is set: call it on a worker thread. None when the
// item cannot be opened, breaks off, holds no audio or was stopped.
std::optional<Loudness> measure(const QString& mpvLibrary, const QString& location,
                                const std::atomic_bool& stop);
} // namespace loudnessMeter
