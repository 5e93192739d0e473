import QtQuick
import QtQuick.Controls
import Sonvira.Appearance
import Sonvira.Playback

// The player's volume as a thin slider: 0 while muted; moving it sets the volume. Tab reaches it
// (a ring shows the focus) and screen readers hear "Громкость" with its value.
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
    focusPolicy: Qt.TabFocus
    stepSize: 0.05
    // Read by assistive technology together with `value`.
    readonly property real minimumValue: from
    readonly property real maximumValue: to
    Accessible.name: "Громкость"
    // Left and Right move the slider (and so the volume), not the window's seek keys.
    Keys.onShortcutOverride: event => event.accepted = event.modifiers === Qt.NoModifier
                                     && (event.key === Qt.Key_Left || event.key === Qt.Key_Right)
    onMoved: PlayerProvider.setVolume(value)

    background: Item {
        x: root.leftPadding
        width: root.availableWidth
        height: root.height
        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            anchors.leftMargin: -root.leftPadding - 3
            anchors.rightMargin: -root.rightPadding - 3
            radius: height / 2
            visible: root.visualFocus
            color: "transparent"
            border.width: 2
            border.color: ThemeProvider.accent
        }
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
