import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Playback
import Sonvira.Ui

// The full player's progress: a slider over the playing track and the position and length under it.
// While the listener drags, the slider shows the dragged value and nothing is sent; the release
// seeks there. The mini variant (under the full lyrics) is thinner and has no margins of its own.
Item {
    id: root

    property bool mini: false

    readonly property var notifier: PlayerProvider.positionNotifier
    // Reads the position only while shown: the phone's player stays built while it is closed.
    readonly property real fraction: !visible ? 0
        : PlayerGeometry.progressFraction(notifier.position, notifier.duration, slider.availableWidth,
                                          Screen.devicePixelRatio)
    // The value the listener dragged to; negative while not dragging.
    property real _dragged: -1

    implicitHeight: column.implicitHeight + (mini ? 0 : 8)

    Column {
        id: column
        y: root.mini ? 0 : 8
        x: root.mini ? 0 : 20
        width: parent.width - 2 * x

        Slider {
            id: slider
            objectName: "progressSlider"
            width: parent.width
            height: 2 * (root.mini ? 12 : 14)
            padding: 0
            leftPadding: root.mini ? 5 : 6
            rightPadding: leftPadding
            from: 0
            to: 1
            focusPolicy: Qt.NoFocus
            Binding on value {
                when: !slider.pressed
                value: root.fraction
                restoreMode: Binding.RestoreNone
            }
            onMoved: root._dragged = value
            onPressedChanged: {
                if (pressed || root._dragged < 0)
                    return
                PlayerProvider.seek(Math.round(root.notifier.duration * root._dragged))
                root._dragged = -1
            }

            background: Item {
                x: slider.leftPadding
                width: slider.availableWidth
                height: slider.height
                readonly property real thickness: root.mini ? 2.5 : 3
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: parent.thickness
                    radius: height / 2
                    color: ThemeProvider.alpha(ThemeProvider.text, root.mini ? 0.12 : 0.14)
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: slider.visualPosition * parent.width
                    height: parent.thickness
                    radius: height / 2
                    color: ThemeProvider.accent
                }
            }
            // The handle has no width of its own, so that a press anywhere on the bar goes to the point
            // under it: the slider maps a press onto its width less the handle's.
            handle: Item {
                x: slider.leftPadding + slider.visualPosition * slider.availableWidth
                y: slider.height / 2
                Rectangle {
                    anchors.centerIn: parent
                    visible: slider.pressed
                    width: slider.height
                    height: width
                    radius: width / 2
                    color: ThemeProvider.alpha(ThemeProvider.accent, 0.16)
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: root.mini ? 10 : 12
                    height: width
                    radius: width / 2
                    color: ThemeProvider.accent
                }
            }
        }

        Item {
            width: parent.width
            height: position.implicitHeight
            Text {
                id: position
                objectName: "progressPosition"
                textFormat: Text.PlainText
                text: !visible ? "" : Format.duration(root.notifier.position)
                color: ThemeProvider.textMute
                font.pixelSize: root.mini ? 11 : 11.5
                font.weight: 600
            }
            Text {
                objectName: "progressLength"
                textFormat: Text.PlainText
                anchors.right: parent.right
                text: Format.duration(root.notifier.duration)
                color: ThemeProvider.textMute
                font.pixelSize: root.mini ? 11 : 11.5
                font.weight: 600
            }
        }
    }
}
