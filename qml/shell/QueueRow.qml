import QtQuick
import "../widgets"
import Sonvira.Appearance
import Sonvira.Playback

// One queued track on the row base: cover, title and artist; the current one in the accent colour
// with an equaliser while playing, a pause sign otherwise.
TrackRow {
    id: row

    required index
    required property var track
    required title
    required artist
    required current

    height: 56
    radius: ThemeProvider.r(8)
    color: row.hovered ? ThemeProvider.surface2
                       : ThemeProvider.alpha(ThemeProvider.surface2, 0)

    TrackCover {
        id: cover
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        track: row.track
        side: 40
        radius: 6
    }
    Column {
        anchors.left: cover.right
        anchors.leftMargin: 10
        anchors.right: mark.visible ? mark.left : parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: row.title
            elide: Text.ElideRight
            maximumLineCount: 1
            color: row.current ? ThemeProvider.accent : ThemeProvider.text
            font.pixelSize: 13
            font.weight: 700
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: row.artist
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ThemeProvider.textMute
            font.pixelSize: 12
        }
    }
    Text {
        id: mark
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        visible: row.current
        Accessible.ignored: true
        text: row.playing ? "\ue01d" : "\ue034"
        font.family: "Material Icons"
        font.pixelSize: 16
        color: ThemeProvider.accent
    }
}
