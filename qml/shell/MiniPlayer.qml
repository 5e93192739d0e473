import QtQuick
import "../widgets"
import Sonvira.Appearance
import Sonvira.Playback

// The docked player above the phone's bottom bar: progress line, cover, title and artist,
// time, and the previous / play-pause / next controls.
Rectangle {
    id: root

    readonly property var track: PlayerProvider.current
    readonly property color dim: Qt.rgba(ThemeProvider.text.r, ThemeProvider.text.g, ThemeProvider.text.b, 0.4)

    implicitHeight: 68
    radius: ThemeProvider.r(18)
    color: ThemeProvider.surface
    border.width: 1
    border.color: ThemeProvider.border
    clip: true

    ProgressLine {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 3
    }

    TrackCover {
        id: cover
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 1
        side: 44
        track: root.track
    }

    Column {
        anchors.left: cover.right
        anchors.leftMargin: 12
        anchors.right: controls.left
        anchors.rightMargin: 2
        anchors.verticalCenter: cover.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: root.track.title
            elide: Text.ElideRight
            color: ThemeProvider.text
            font.pixelSize: 14
            font.weight: 700
        }
        Text {
            width: parent.width
            visible: text.length > 0
            text: root.track.artist
            elide: Text.ElideRight
            color: root.dim
            font.pixelSize: 12
        }
        PlayTime {}
    }

    Row {
        id: controls
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: cover.verticalCenter
        IconButton { icon: "\ue045"; onClicked: PlayerProvider.prev() }
        PlayCircle { anchors.verticalCenter: parent.verticalCenter }
        IconButton { icon: "\ue044"; onClicked: PlayerProvider.next() }
    }
}
