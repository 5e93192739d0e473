import QtQuick
import Sonvira.Appearance

// A small rounded button on surface2 with a strong border: an optional icon before the label.
Rectangle {
    id: root

    property string text
    property string icon
    signal clicked()

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 34
    radius: 12
    color: ThemeProvider.surface2
    border.width: 1
    border.color: ThemeProvider.borderHi

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Text {
            textFormat: Text.PlainText
            visible: root.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: root.icon
            font.family: "Material Icons"
            font.pixelSize: 14
            color: ThemeProvider.text
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font.pixelSize: 13
            font.weight: 700
            color: ThemeProvider.text
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
    PressTarget {
        name: root.text
        radius: root.radius
        onActivated: root.clicked()
    }
}
