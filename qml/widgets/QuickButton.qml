import QtQuick
import Sonvira.Appearance

// One of the home screen's quick-play buttons: an accent icon over a small label.
Rectangle {
    id: root

    property string icon
    property string label
    signal clicked()

    implicitHeight: content.implicitHeight + 24
    radius: ThemeProvider.r(14)
    color: ThemeProvider.surface
    border.width: 1
    border.color: ThemeProvider.border

    Column {
        id: content
        anchors.centerIn: parent
        spacing: 5
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.icon
            font.family: "Material Icons"
            font.pixelSize: 20
            color: ThemeProvider.accent
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.label
            font.pixelSize: 11
            font.weight: 600
            color: ThemeProvider.textDim
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
    PressTarget {
        name: root.label
        radius: root.radius
        onActivated: root.clicked()
    }
}
