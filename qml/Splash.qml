import QtQuick
import Sonvira.Appearance

// Black splash: the logo disc springs in with its halo while a ring expands and fades, then the
// title and tagline. 1800 ms of animation, then 400 ms of stillness, then finished().
Rectangle {
    id: root

    signal finished()

    // The three curved views of the one 1800 ms run.
    property real scaleValue: 0
    property real fadeValue: 0
    property real ringValue: 0

    color: "black"

    Column {
        anchors.centerIn: parent

        Item {
            width: 100
            height: 100
            anchors.horizontalCenter: parent.horizontalCenter

            Rectangle {
                anchors.centerIn: parent
                width: 100
                height: 100
                radius: 50
                color: "transparent"
                border.width: 2
                border.color: Qt.rgba(1, 1, 1, 0.35)
                scale: 1 + 0.9 * root.ringValue
                opacity: Math.max(0, Math.min(1, 1 - root.ringValue))
            }

            Item {
                anchors.centerIn: parent
                width: 80
                height: 80
                scale: root.scaleValue
                opacity: root.fadeValue

                SoftGlow {
                    anchors.centerIn: parent
                    width: 240
                    height: 240
                    color: Qt.rgba(1, 1, 1, 0.25)
                    shapeWidth: 80
                    shapeHeight: 80
                    cornerRadius: 40
                    blur: 40
                    spread: 4
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 40
                    color: "white"
                }
                SonviraLogo {
                    anchors.centerIn: parent
                    width: 44
                    height: 44
                    color: "black"
                }
            }
        }

        Item { width: 1; height: 28 }

        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "sonvira"
            color: "white"
            font.pixelSize: 32
            font.weight: 800
            font.letterSpacing: -1.2
            opacity: root.fadeValue
        }

        Item { width: 1; height: 6 }

        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "музыка без границ"
            color: Qt.rgba(1, 1, 1, 0.45)
            font.pixelSize: 13
            font.letterSpacing: 0.3
            opacity: root.fadeValue
        }
    }

    SequentialAnimation {
        running: true

        ParallelAnimation {
            // Intervals of the 1800 ms run: scale 0–0.55, fade 0–0.4, ring 0.3–0.75.
            NumberAnimation {
                target: root; property: "scaleValue"; from: 0; to: 1; duration: 990
                easing.type: Easing.OutElastic; easing.amplitude: 1; easing.period: 0.4
            }
            NumberAnimation {
                target: root; property: "fadeValue"; from: 0; to: 1; duration: 720
                easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
            }
            SequentialAnimation {
                PauseAnimation { duration: 540 }
                NumberAnimation {
                    target: root; property: "ringValue"; from: 0; to: 1; duration: 810
                    easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
                }
            }
            PauseAnimation { duration: 1800 }
        }
        PauseAnimation { duration: 400 }
        ScriptAction { script: root.finished() }
    }
}
