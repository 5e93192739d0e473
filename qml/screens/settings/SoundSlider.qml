import QtQuick
import QtQuick.Controls
import Sonvira.Appearance

// A slider of the sound card, across or upright, heard as `name` with its value; the arrow keys move
// it while it has the focus.
Slider {
    id: root

    property string name
    readonly property bool upright: orientation === Qt.Vertical
    // Read by assistive technology together with `value`.
    readonly property real minimumValue: from
    readonly property real maximumValue: to

    Accessible.name: name
    Keys.onShortcutOverride: event => event.accepted = event.modifiers === Qt.NoModifier
                                     && (event.key === Qt.Key_Left || event.key === Qt.Key_Right
                                         || event.key === Qt.Key_Up || event.key === Qt.Key_Down)

    background: Item {
        x: root.leftPadding
        y: root.topPadding
        width: root.availableWidth
        height: root.availableHeight
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: 8
            visible: root.visualFocus
            color: "transparent"
            border.width: 2
            border.color: ThemeProvider.accent
        }
        Rectangle {
            anchors.centerIn: parent
            width: root.upright ? 2.5 : parent.width
            height: root.upright ? parent.height : 2.5
            radius: 1.25
            color: ThemeProvider.alpha(ThemeProvider.text, 0.1)
        }
        Rectangle {
            x: root.upright ? (parent.width - width) / 2 : 0
            y: root.upright ? root.visualPosition * parent.height : (parent.height - height) / 2
            width: root.upright ? 2.5 : root.visualPosition * parent.width
            height: root.upright ? (1 - root.visualPosition) * parent.height : 2.5
            radius: 1.25
            color: ThemeProvider.accent
        }
    }
    handle: Rectangle {
        x: root.leftPadding + (root.upright ? (root.availableWidth - width) / 2
                                            : root.visualPosition * (root.availableWidth - width))
        y: root.topPadding + (root.upright ? root.visualPosition * (root.availableHeight - height)
                                           : (root.availableHeight - height) / 2)
        width: 12
        height: 12
        radius: 6
        color: ThemeProvider.accent
    }
}
