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
        anchors.centerIn: parent
        visible: !PlayerProvider.buffering
        text: PlayerProvider.playing ? "\ue034" : "\ue037"
        font.family: "Material Icons"
        font.pixelSize: Math.round(root.size * 0.6)
        color: ThemeProvider.bg
    }

    Canvas {
        id: ring
        objectName: "bufferingRing"
        anchors.centerIn: parent
        width: Math.round(root.size * 0.45)
        height: width
        visible: PlayerProvider.buffering
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 2
            ctx.lineCap = "round"
            ctx.strokeStyle = ThemeProvider.bg
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2 - 1, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        Connections {
            target: ThemeProvider
            function onChanged() { ring.requestPaint() }
        }
        // Spins only while it is shown.
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: ring.visible
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: PlayerProvider.togglePlay()
    }
}
