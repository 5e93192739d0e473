/*
 * Sets up the shared lyrics loader with the phone's policy, then serves a short excerpt of the
 * held lines and the scroll offset for a list of them.
 */
#include "ui/lyrics/LyricsModel.h"

#include <algorithm>

LyricsModel::LyricsModel(QObject* parent)
    : LyricsCore(
          {
              .loadFailed = loadFailed,
              .readsDownloads = true,
              .key = Policy::Key::TrackId,
              .texts = Lyrics::Texts::Trimmed,
              .timing = Policy::Timing::ByTimes,
              .hiddenKeepsAll = false,
              .clearsWithoutTrack = false,
          },
          false, parent)
{
}

QStringList LyricsModel::textsFrom(int index) const
{
    constexpr int kShown = 6;
    const QList<LyricLine>& lines = heldLines();
    const int count = int(lines.size());
    // Without lines the inner max keeps the upper bound at 0, so the clamp stays valid and the
    // loop adds nothing.
    const int start = std::clamp(index, 0, std::max(count - 1, 0));
    QStringList texts;
    for (int i = start; i < std::min(start + kShown, count); ++i)
        texts << lines[i].text;
    return texts;
}

int LyricsModel::offsetForLine(int line, int count, int viewHeight)
{
    return std::clamp((line - 2) * kRowHeight, 0, std::max(0, count * kRowHeight - viewHeight));
}
