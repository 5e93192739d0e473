import QtQuick
import Sonvira.Appearance

// An indeterminate progress ring: a three-quarter arc that turns only while it is shown.
Item {
    id: root

    property color color: ThemeProvider.accent
    property real strokeWidth: 2
    property real side: 28

    implicitWidth: side
    implicitHeight: side

    Canvas {
        id: arc
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = root.strokeWidth
            ctx.lineCap = "round"
            ctx.strokeStyle = root.color
            ctx.beginPath()
            const r = (Math.min(width, height) - root.strokeWidth) / 2
            ctx.arc(width / 2, height / 2, r, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        Connections {
            target: root
            function onColorChanged() { arc.requestPaint() }
            function onStrokeWidthChanged() { arc.requestPaint() }
        }
    }

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: root.visible
    }
}
