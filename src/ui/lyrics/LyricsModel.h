#pragma once

#include "library/DownloadsProvider.h"
#include "ui/lyrics/LyricsCore.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The phone player's lyrics: LyricsCore with the phone's policy. A downloaded track's stored record
// comes first, without a request; lyrics are held per track id; the lines are trimmed, the blank ones
// left out; `timed` when a line starts after 0 s, and then `currentLine` follows the position (line 0
// before the first timed line and for untimed lines). Hidden (`shown` false, as it starts) it asks
// nothing: it lets the old track's lines go when the track changes and loads when shown again.
//
//   LyricsModel { player: PlayerProvider; api: ApiService; downloads: DownloadsProvider; shown: visible }
class LyricsModel : public LyricsCore
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DownloadsProvider* downloads READ downloads WRITE setDownloads NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(QString trackId READ trackId NOTIFY heldChanged)
    Q_PROPERTY(bool timed READ timed NOTIFY timedChanged)

public:
    static inline const QString loadFailed = QStringLiteral("Ошибка загрузки");
    // Height of a row of the full lyrics list, and how many rows it shows above the current one.
    static constexpr int kRowHeight = 56;

    explicit LyricsModel(QObject* parent = nullptr);

    using LyricsCore::downloads;
    using LyricsCore::setDownloads;
    // The track whose lyrics are held or loading; empty once they were let go.
    QString trackId() const { return held().value_or(QString()); }
    using LyricsCore::timed;

    // The texts of at most six lines from `index` (bounded to the lines).
    Q_INVOKABLE QStringList textsFrom(int index) const;
    // The full list's scroll offset that shows `line` third from the top of `count` lines, in a view
    // `viewHeight` tall: never past the last line, so the list is never left outside its bounds.
    Q_INVOKABLE static int offsetForLine(int line, int count, int viewHeight);
};
