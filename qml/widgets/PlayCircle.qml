import QtQuick
import Sonvira.Appearance
import Sonvira.Playback

// The accent disc that plays or pauses.
Rectangle {
    id: root

    property real side: 38

    implicitWidth: side
    implicitHeight: side
    radius: side / 2
    color: ThemeProvider.accent

    Text {
        anchors.centerIn: parent
        text: PlayerProvider.playing ? "\ue034" : "\ue037"
        font.family: "Material Icons"
        font.pixelSize: Math.round(root.side * 0.53)
        color: ThemeProvider.onAccent
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: PlayerProvider.togglePlay()
    }
}
