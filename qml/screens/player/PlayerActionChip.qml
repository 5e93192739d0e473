import QtQuick
import "../../widgets"
import Sonvira.Appearance

// One of the full player's action chips: a rounded box with an icon and a small label under it;
// highlighted in the accent colour.
Item {
    id: root

    property string icon
    property string label
    property bool highlighted: false
    signal tapped()

    implicitWidth: Math.max(42, caption.implicitWidth)
    implicitHeight: 42 + 4 + caption.implicitHeight

    Rectangle {
        id: box
        anchors.horizontalCenter: parent.horizontalCenter
        width: 42
        height: 42
        radius: 13
        color: root.highlighted ? ThemeProvider.alpha(ThemeProvider.accent, 0.14) : ThemeProvider.surface
        border.width: 1
        border.color: root.highlighted ? ThemeProvider.alpha(ThemeProvider.accent, 0.4) : ThemeProvider.border
        Behavior on color { ColorAnimation { duration: 180 } }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: root.icon
            font.family: "Material Icons"
            font.pixelSize: 19
            color: root.highlighted ? ThemeProvider.accent : ThemeProvider.textDim
            Behavior on color { ColorAnimation { duration: 180 } }
        }
    }
    Text {
        id: caption
        textFormat: Text.PlainText
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: box.bottom
        anchors.topMargin: 4
        text: root.label
        font.pixelSize: 10
        font.weight: 600
        color: root.highlighted ? ThemeProvider.accent : ThemeProvider.textMute
        Behavior on color { ColorAnimation { duration: 180 } }
    }
    MouseArea { anchors.fill: parent; onClicked: root.tapped() }
    PressTarget {
        name: root.label
        radius: 13
        onActivated: root.tapped()
    }
}
