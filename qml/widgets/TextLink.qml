import QtQuick
import Sonvira.Appearance

// A tappable text link.
Text {
    id: root

    property bool active: true
    signal clicked()

    color: Qt.rgba(ThemeProvider.text.r, ThemeProvider.text.g, ThemeProvider.text.b, 0.4)
    font.pixelSize: 13

    MouseArea {
        anchors.fill: parent
        anchors.margins: -8
        enabled: root.active
        cursorShape: root.active ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.clicked()
    }
}
