import QtQuick
import "../widgets"
import Sonvira.Appearance
import Sonvira.Playback

// The main panel's view of the playing track: the cover large, title and artist, and a control
// that goes back to the page.
Item {
    id: root

    signal closeRequested()

    readonly property var track: PlayerProvider.current
    readonly property real coverSide: Math.min(Math.max(height - 300, 120), 440, width - 48)

    Item {
        id: header
        width: parent.width
        height: 60

        HoverIcon {
            objectName: "playerViewClose"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            icon: "\ue313"
            tooltip: "Свернуть (Esc)"
            iconSize: 30
            boxSize: 40
            onClicked: root.closeRequested()
        }
        Text {
            anchors.centerIn: parent
            text: "СЕЙЧАС ИГРАЕТ"
            color: ThemeProvider.textMute
            font.pixelSize: 11
            font.weight: 800
            font.letterSpacing: 1.4
        }
    }

    Column {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 48, 520)
        topPadding: Math.max(0, (height - implicitHeight) / 2)

        TrackCover {
            anchors.horizontalCenter: parent.horizontalCenter
            track: root.track.isValid ? root.track : null
            side: root.coverSide
            radius: ThemeProvider.r(12)
        }
        Item { width: 1; height: 22 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.track.isValid ? root.track.title : "Ничего не играет"
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ThemeProvider.text
            font.pixelSize: 24
            font.weight: 900
            font.letterSpacing: -0.5
        }
        Item { width: 1; height: 4 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.track.isValid ? root.track.artist : ""
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ThemeProvider.textDim
            font.pixelSize: 15
        }
    }
}
