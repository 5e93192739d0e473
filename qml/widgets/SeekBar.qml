import QtQuick
import QtQuick.Window
import Sonvira.Appearance
import Sonvira.Playback
import Sonvira.Ui

// A thin bar of the playing track's progress across the full width; a press anywhere in the strip,
// and every move while pressed, seeks to that point.
Item {
    id: root

    property real hitHeight: 10
    property real thickness: 3
    readonly property var notifier: PlayerProvider.positionNotifier
    // Reads the position only while shown, so a hidden bar does not follow the ticks.
    readonly property real fraction: !visible ? 0
        : PlayerGeometry.progressFraction(notifier.position, notifier.duration, width, Screen.devicePixelRatio)

    function seekAt(x) {
        PlayerProvider.seekTo(width > 0 ? Math.max(0, Math.min(1, x / width)) : 0)
    }

    implicitHeight: hitHeight

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: root.thickness
        radius: root.thickness
        color: ThemeProvider.borderHi
    }
    Rectangle {
        objectName: "seekPlayed"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width * root.fraction
        height: root.thickness
        radius: root.thickness
        color: ThemeProvider.text
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onPressed: mouse => root.seekAt(mouse.x)
        onPositionChanged: mouse => root.seekAt(mouse.x)
    }
}
