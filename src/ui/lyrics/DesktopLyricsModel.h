#pragma once

#include "ui/lyrics/LyricsCore.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The desktop player view's lyrics column: LyricsCore with the desktop's policy. Lyrics are held per
// "artist|title", so tracks with the same artist and title share one record; the lines are shown as
// the record gives them; `synced` as the record says, and then `currentLine` follows the position (-1
// before the first line) and `countdown` counts the last three seconds before it; unsynced lyrics have
// no current line. Hidden (`shown` false) nothing is requested, and the lines, the current line and
// the countdown stay as they were; without a current track the column is empty.
//
//   DesktopLyricsModel { player: PlayerProvider; api: ApiService; shown: root.showLyrics }
class DesktopLyricsModel : public LyricsCore
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool synced READ synced NOTIFY timedChanged)
    Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged)

public:
    static inline const QString loadFailed = QStringLiteral("Не удалось загрузить текст");

    explicit DesktopLyricsModel(QObject* parent = nullptr);

    bool synced() const { return timed(); }
    // 3, 2 or 1 in the last three seconds before the first synced line; 0 otherwise.
    using LyricsCore::countdown;
};
