import QtQuick
import Sonvira.Appearance

// A floating notice at the bottom of the window, for 3 seconds (the updates' for 4); a new one
// replaces it at once.
Rectangle {
    id: root

    readonly property int shortMs: 3000
    readonly property int updateMs: 4000

    function show(message, durationMs) {
        label.text = message
        visible = true
        hideTimer.interval = durationMs === undefined ? shortMs : durationMs
        hideTimer.restart()
    }

    visible: false
    z: 1000
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24 + (Window.window ? Window.window.bottomInset : 0)
    width: Math.min(parent.width - 32, label.implicitWidth + 32)
    height: label.implicitHeight + 28
    radius: 12
    color: ThemeProvider.surface3

    Text {
        id: label
        textFormat: Text.PlainText
        anchors.fill: parent
        anchors.margins: 14
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        color: ThemeProvider.text
        font.pixelSize: 14
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
    }

    Timer {
        id: hideTimer
        onTriggered: root.visible = false
    }
}
