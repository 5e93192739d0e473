import QtQuick
import QtQuick.Controls
import Sonvira.Appearance

// A floating notice at the bottom of the window for 2 seconds, on surface or, for a failure, on red;
// a new one replaces the one shown. It never takes the input, except on the action it may offer
// ("Вернуть"), which keeps it up for 4 seconds.
Popup {
    id: root

    property bool error: false
    property var _action: null

    function show(message, isError, actionLabel, action) {
        label.text = message
        error = isError === true
        _action = action ?? null
        actionText.text = actionLabel ?? ""
        open()
        hideTimer.interval = _action ? 4000 : 2000
        hideTimer.restart()
    }

    parent: Overlay.overlay
    objectName: "snackBar"
    modal: false
    dim: false
    focus: false
    closePolicy: Popup.NoAutoClose
    // The popup holds no point but its action, so the window's overlay passes every other tap on to
    // the controls under it (it keeps the presses inside a popup, even a disabled one).
    Component.onCompleted: background.parent.containmentMask = Qt.binding(() => root._action ? actionBox : noPoint)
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

    contentItem: Item {
        implicitHeight: Math.max(label.implicitHeight, actionBox.visible ? actionBox.height : 0)
        Text {
            id: label
            objectName: "snackText"
            textFormat: Text.PlainText
            anchors.left: parent.left
            anchors.right: actionBox.visible ? actionBox.left : parent.right
            anchors.rightMargin: actionBox.visible ? 12 : 0
            anchors.verticalCenter: parent.verticalCenter
            color: root.error ? "#ffffff" : ThemeProvider.text
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        Item {
            id: actionBox
            objectName: "snackAction"
            visible: root._action !== null
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: actionText.implicitWidth + 16
            height: 30
            Text {
                id: actionText
                textFormat: Text.PlainText
                anchors.centerIn: parent
                color: ThemeProvider.accent
                font.pixelSize: 13
                font.weight: 700
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root._act()
            }
            PressTarget {
                name: actionText.text
                radius: 6
                onActivated: root._act()
            }
        }
    }

    function _act() {
        const action = _action
        _action = null
        close()
        if (action)
            action()
    }

    Timer {
        id: hideTimer
        interval: 2000
        onTriggered: root.close()
    }
}
