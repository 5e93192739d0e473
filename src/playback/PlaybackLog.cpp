#include "PlaybackLog.h"

Q_LOGGING_CATEGORY(lcPlayer, "sonvira.player")
