import QtQuick
import Sonvira.Appearance
import Sonvira.Playback

// The playing track's position as a thin accent line; a click seeks when `seekable`.
Rectangle {
    id: root

    property bool seekable: false
    readonly property var notifier: PlayerProvider.positionNotifier
    readonly property real fraction: notifier.duration < 1 ? 0
                                   : Math.max(0, Math.min(1, notifier.position / notifier.duration))

    implicitHeight: 3
    color: Qt.rgba(ThemeProvider.accent.r, ThemeProvider.accent.g, ThemeProvider.accent.b, 0.15)

    Rectangle {
        width: parent.width * root.fraction
        height: parent.height
        radius: parent.radius
        color: ThemeProvider.accent
    }

    MouseArea {
        enabled: root.seekable
        anchors.fill: parent
        anchors.topMargin: -4
        anchors.bottomMargin: -4
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => PlayerProvider.seekTo(mouse.x / width)
    }
}
