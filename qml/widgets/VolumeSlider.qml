import QtQuick
import QtQuick.Controls
import Sonvira.Appearance
import Sonvira.Playback

// The player's volume as a thin slider: 0 while muted; moving it sets the volume.
Slider {
    id: root

    from: 0
    to: 1
    value: PlayerProvider.muted ? 0 : PlayerProvider.volume
    implicitWidth: 110
    implicitHeight: 20
    padding: 0
    leftPadding: 5
    rightPadding: 5
    focusPolicy: Qt.NoFocus
    onMoved: PlayerProvider.setVolume(value)

    background: Item {
        x: root.leftPadding
        width: root.availableWidth
        height: root.height
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 3
            radius: 1.5
            color: ThemeProvider.borderHi
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: root.visualPosition * parent.width
            height: 3
            radius: 1.5
            color: ThemeProvider.text
        }
    }
    handle: Rectangle {
        x: root.leftPadding + root.visualPosition * root.availableWidth - width / 2
        y: (root.height - height) / 2
        width: 10
        height: 10
        radius: 5
        color: ThemeProvider.text
    }
}
