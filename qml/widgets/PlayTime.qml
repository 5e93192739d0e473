import QtQuick
import Sonvira.Appearance
import Sonvira.Playback

// "1:05 / 3:40" for the playing track; empty while its length is below a second.
Text {
    readonly property var notifier: PlayerProvider.positionNotifier

    function format(ms) {
        const total = Math.max(0, Math.floor(ms / 1000))
        const seconds = total % 60
        return Math.floor(total / 60) + ":" + (seconds < 10 ? "0" : "") + seconds
    }

    text: notifier.duration < 1000 ? "" : format(notifier.position) + " / " + format(notifier.duration)
    color: Qt.rgba(ThemeProvider.text.r, ThemeProvider.text.g, ThemeProvider.text.b, 0.4)
    font.pixelSize: 10
}
