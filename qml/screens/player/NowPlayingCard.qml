import QtQuick
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Playback

// The track that is playing, as the profile shows it; it reacts to no taps.
Rectangle {
    id: root

    readonly property bool hasTrack: PlayerProvider.current.isValid

    height: 74
    radius: ThemeProvider.r(16)
    color: ThemeProvider.surface
    border.width: 1
    border.color: hasTrack ? ThemeProvider.alpha(ThemeProvider.accent, 0.3) : ThemeProvider.border

    Row {
        visible: !root.hasTrack
        anchors.centerIn: parent
        spacing: 8
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue440" // music_off
            font.family: "Material Icons"
            font.pixelSize: 20
            color: ThemeProvider.textMute
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "Ничего не играет"
            color: ThemeProvider.textMute
            font.pixelSize: 14
        }
    }

    Row {
        visible: root.hasTrack
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12

        TrackCover {
            anchors.verticalCenter: parent.verticalCenter
            track: PlayerProvider.current
            size: 46
            radius: 10
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 46 - 24 - 2 * parent.spacing
            spacing: 2
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: root.hasTrack ? PlayerProvider.current.title : ""
                elide: Text.ElideRight
                maximumLineCount: 1
                color: ThemeProvider.text
                font.pixelSize: 15
                font.weight: 700
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: root.hasTrack ? PlayerProvider.current.artist : ""
                elide: Text.ElideRight
                maximumLineCount: 1
                color: ThemeProvider.textDim
                font.pixelSize: 13
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            text: PlayerProvider.playing ? "\ue01d" : "\ue037" // graphic_eq / play_arrow
            font.family: "Material Icons"
            font.pixelSize: 22
            color: ThemeProvider.accent
        }
    }
}
