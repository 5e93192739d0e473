#include "playback/PlaybackLog.h"

// Debug lines of the player only when asked for (QT_LOGGING_RULES="sonvira.player.debug=true").
Q_LOGGING_CATEGORY(lcPlayer, "sonvira.player", QtInfoMsg)
