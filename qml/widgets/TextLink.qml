import QtQuick
import Sonvira.Appearance

// A tappable text link.
Text {
    id: root
    textFormat: Text.PlainText

    property bool active: true
    signal clicked()

    color: ThemeProvider.textMute
    font.pixelSize: 13

    MouseArea {
        anchors.fill: parent
        anchors.margins: -8
        enabled: root.active
        cursorShape: root.active ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.clicked()
    }
    PressTarget {
        role: Accessible.Link
        name: root.text
        enabled: root.active
        onActivated: root.clicked()
    }
}
