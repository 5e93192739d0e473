import QtQuick
import Sonvira.Appearance

// One track row: cover, title, artist and duration; the current track's row is highlighted.
Rectangle {
    id: root

    property var track
    property string title
    property string artist
    property string duration
    property bool current: false
    signal clicked()

    implicitHeight: 64
    radius: ThemeProvider.r(12)
    color: current ? ThemeProvider.surface2 : mouse.containsMouse ? Qt.rgba(ThemeProvider.text.r, ThemeProvider.text.g, ThemeProvider.text.b, 0.04) : "transparent"

    TrackCover {
        id: cover
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        side: 48
        track: root.track
    }

    Column {
        anchors.left: cover.right
        anchors.leftMargin: 12
        anchors.right: time.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Text {
            width: parent.width
            text: root.title
            elide: Text.ElideRight
            color: root.current ? ThemeProvider.accent : ThemeProvider.text
            font.pixelSize: 15
            font.weight: 700
        }
        Text {
            width: parent.width
            visible: text.length > 0
            text: root.artist
            elide: Text.ElideRight
            color: ThemeProvider.textMute
            font.pixelSize: 13
        }
    }

    Text {
        id: time
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: root.duration
        color: ThemeProvider.textMute
        font.pixelSize: 12
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
