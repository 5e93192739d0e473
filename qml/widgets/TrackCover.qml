import QtQuick
import Sonvira.Appearance
import Sonvira.Playback

// A track's cover from the network, or a note on a plain square while there is none.
Rectangle {
    id: root

    property var track
    property real side: 48

    width: side
    height: side
    radius: 8
    color: ThemeProvider.surface2
    clip: true

    Text {
        anchors.centerIn: parent
        visible: image.status !== Image.Ready
        text: "\ue405"
        font.family: "Material Icons"
        font.pixelSize: Math.round(root.side * 0.42)
        color: ThemeProvider.textMute
    }

    Image {
        id: image
        anchors.fill: parent
        source: root.track ? PlayerProvider.coverUrl(root.track) : ""
        sourceSize.width: root.side * 3
        sourceSize.height: root.side * 3
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
    }
}
