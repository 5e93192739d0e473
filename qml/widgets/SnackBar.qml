import QtQuick
import QtQuick.Controls
import Sonvira.Appearance

// A floating notice at the bottom of the window for 2 seconds, on surface or, for a failure, on red;
// a new one replaces the one shown. It never takes the input.
Popup {
    id: root

    property bool error: false

    function show(message, isError) {
        label.text = message
        error = isError === true
        open()
        hideTimer.restart()
    }

    parent: Overlay.overlay
    objectName: "snackBar"
    modal: false
    dim: false
    focus: false
    closePolicy: Popup.NoAutoClose
    // The popup holds no point, so the window's overlay passes every tap on to the controls under it
    // (it keeps the presses inside a popup, even a disabled one).
    Component.onCompleted: background.parent.containmentMask = noPoint
    Item { id: noPoint }
    width: parent ? Math.min(parent.width - 24, 600) : 360
    x: parent ? (parent.width - width) / 2 : 0
    // Above the phone's bottom bar and mini-player, never over them.
    y: parent ? parent.height - height - 12 - (parent.Window.window ? parent.Window.window.bottomInset : 0) : 0
    padding: 14
    leftPadding: 16
    rightPadding: 16

    background: Rectangle {
        radius: ThemeProvider.r(12)
        color: root.error ? "#ff5252" : ThemeProvider.surface
        border.width: root.error ? 0 : 1
        border.color: ThemeProvider.border
    }

    contentItem: Text {
        id: label
        objectName: "snackText"
        textFormat: Text.PlainText
        color: root.error ? "#ffffff" : ThemeProvider.text
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }

    Timer {
        id: hideTimer
        interval: 2000
        onTriggered: root.close()
    }
}
