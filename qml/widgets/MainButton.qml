import QtQuick
import Sonvira.Appearance

// Full-width accent button; without an action it is dimmed and ignores taps.
Rectangle {
    id: root

    property string text
    property bool active: true
    signal clicked()

    implicitHeight: label.implicitHeight + 30
    radius: 16
    color: ThemeProvider.accent
    opacity: active ? 1 : 0.45
    Behavior on opacity { NumberAnimation { duration: 200 } }

    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: root.text
        color: ThemeProvider.onAccent
        font.pixelSize: 15
        font.weight: 800
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.active
        cursorShape: root.active ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.clicked()
    }
    PressTarget {
        name: root.text
        radius: root.radius
        enabled: root.active
        onActivated: root.clicked()
    }
}
