import QtQuick
import QtQuick.Window
import Sonvira.Appearance
import Sonvira.Playback
import Sonvira.Ui

// A thin bar of the playing track's progress across the full width; a press anywhere in the strip,
// and every move while pressed, seeks to that point. Screen readers hear a slider over the track's
// seconds (`value` of `maximumValue`) that their increase and decrease actions move by 5 s; with the
// keyboard focus the window's Left and Right keys seek.
Item {
    id: root

    property real hitHeight: 10
    property real thickness: 3
    readonly property var notifier: PlayerProvider.positionNotifier
    // Reads the position only while shown, so a hidden bar does not follow the ticks.
    readonly property real fraction: !visible ? 0
        : PlayerGeometry.progressFraction(notifier.position, notifier.duration, width, Screen.devicePixelRatio)

    readonly property real maximumValue: visible ? Math.max(0, notifier.duration) / 1000 : 0
    readonly property real minimumValue: 0
    readonly property real value: Math.round(fraction * maximumValue)

    function seekAt(x) {
        PlayerProvider.seekTo(width > 0 ? Math.max(0, Math.min(1, x / width)) : 0)
    }
    function seekBy(seconds) {
        if (maximumValue > 0)
            PlayerProvider.seekTo(Math.max(0, Math.min(1, (value + seconds) / maximumValue)))
    }

    activeFocusOnTab: true
    Accessible.role: Accessible.Slider
    Accessible.name: "Позиция в треке"
    Accessible.focusable: true
    Accessible.focused: activeFocus
    Accessible.onIncreaseAction: seekBy(5)
    Accessible.onDecreaseAction: seekBy(-5)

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
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -1
        visible: root.activeFocus
        color: "transparent"
        border.width: 2
        border.color: ThemeProvider.accent
    }
}
