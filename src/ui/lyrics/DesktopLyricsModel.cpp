/*
 * Configures LyricsCore with a fixed policy: downloads are not read, timing follows the record's
 * synced flag, and the column starts shown.
 */
#include "ui/lyrics/DesktopLyricsModel.h"

DesktopLyricsModel::DesktopLyricsModel(QObject* parent)
    : LyricsCore(
          {
              .loadFailed = loadFailed,
              .readsDownloads = false,
              .key = Policy::Key::ArtistTitle,
              .texts = Lyrics::Texts::AsGiven,
              .timing = Policy::Timing::BySyncedFlag,
              .hiddenKeepsAll = true,
              .clearsWithoutTrack = true,
          },
          true, parent)
{
}
