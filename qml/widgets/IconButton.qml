import QtQuick
import Sonvira.Appearance

// A Material icon glyph in a square touch area; `name` is what a screen reader says.
Item {
    id: root

    property string icon
    property string name
    property real size: 22
    property color color: ThemeProvider.textDim
    signal clicked()

    implicitWidth: 48
    implicitHeight: 48

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: root.icon
        Accessible.ignored: true
        font.family: "Material Icons"
        font.pixelSize: root.size
        color: root.color
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
    PressTarget {
        name: root.name
        onActivated: root.clicked()
    }
}
