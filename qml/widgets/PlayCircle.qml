import QtQuick
import Sonvira.Appearance
import Sonvira.Playback

// The round play/pause button: a disc in the text colour with the icon in the background colour,
// or a spinning ring while the player is buffering.
Rectangle {
    id: root

    property real size: 36

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    radius: size / 2
    color: ThemeProvider.text

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: !PlayerProvider.buffering
        text: PlayerProvider.playing ? "\ue034" : "\ue037"
        Accessible.ignored: true
        font.family: "Material Icons"
        font.pixelSize: Math.round(root.size * 0.6)
        color: ThemeProvider.bg
    }

    ProgressRing {
        objectName: "bufferingRing"
        anchors.centerIn: parent
        side: Math.round(root.size * 0.45)
        strokeWidth: 2
        color: ThemeProvider.bg
        visible: PlayerProvider.buffering
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: PlayerProvider.togglePlay()
    }
    PressTarget {
        objectName: "playPauseTarget"
        name: PlayerProvider.playing ? "Пауза" : "Воспроизвести"
        radius: root.radius
        onActivated: PlayerProvider.togglePlay()
    }
}
