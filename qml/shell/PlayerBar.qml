import QtQuick
import "../widgets"
import Sonvira.Appearance
import Sonvira.Playback

// The desktop's player bar: a seek line across the top, then the current track, the transport
// and the time.
Rectangle {
    id: root

    readonly property var track: PlayerProvider.current

    implicitHeight: 92
    color: ThemeProvider.bg

    ProgressLine {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 3
        seekable: true
    }

    Item {
        anchors.fill: parent
        anchors.topMargin: 3
        anchors.leftMargin: 16
        anchors.rightMargin: 16

        Item {
            id: left
            width: parent.width * 0.3
            height: parent.height
            TrackCover {
                id: cover
                anchors.verticalCenter: parent.verticalCenter
                side: 54
                radius: 6
                track: root.track.isValid ? root.track : null
            }
            Column {
                anchors.left: cover.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: root.track.isValid ? root.track.title : "Ничего не играет"
                    elide: Text.ElideRight
                    color: ThemeProvider.text
                    font.pixelSize: 14
                    font.weight: 800
                }
                Text {
                    width: parent.width
                    text: root.track.isValid ? root.track.artist : ""
                    elide: Text.ElideRight
                    color: ThemeProvider.textMute
                    font.pixelSize: 12
                }
            }
        }

        Row {
            anchors.centerIn: parent
            spacing: 10
            IconButton { icon: "\ue045"; size: 24; color: ThemeProvider.textDim; onClicked: PlayerProvider.prev() }
            PlayCircle { anchors.verticalCenter: parent.verticalCenter; side: 44 }
            IconButton { icon: "\ue044"; size: 24; color: ThemeProvider.textDim; onClicked: PlayerProvider.next() }
        }

        PlayTime {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 12
        }
    }
}
