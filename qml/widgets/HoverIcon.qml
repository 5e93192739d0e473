import QtQuick
import QtQuick.Controls
import Sonvira.Appearance

// A round icon button for the pointer: filled while hovered, a tooltip after half a second, and an
// accent dot under the icon while active. A screen reader hears `name` (the tooltip unless given);
// a `checkable` one is heard as on while `checked` (while active unless given).
Item {
    id: root

    property string icon
    property string tooltip
    property string name: tooltip
    property bool checkable: false
    property bool checked: active
    property real iconSize: 22
    property real boxSize: 36
    property bool active: false
    readonly property bool hovered: hover.hovered
    signal clicked()

    implicitWidth: boxSize
    implicitHeight: boxSize

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.hovered ? ThemeProvider.surface2
                            : ThemeProvider.alpha(ThemeProvider.surface2, 0)
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: root.icon
        Accessible.ignored: true
        font.family: "Material Icons"
        font.pixelSize: Math.round(root.iconSize)
        color: root.active || root.hovered ? ThemeProvider.text : ThemeProvider.textDim
    }
    Rectangle {
        visible: root.active
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 2
        width: 4
        height: 4
        radius: 2
        color: ThemeProvider.accent
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    MouseArea { anchors.fill: parent; onClicked: root.clicked() }
    PressTarget {
        name: root.name
        radius: width / 2
        checkable: root.checkable
        checked: root.checked
        onActivated: root.clicked()
    }
    HintTip {
        visible: root.hovered && root.tooltip !== ""
        delay: 500
        text: root.tooltip
    }
}
