import QtQuick
import QtQuick.Controls
import Sonvira.Appearance

// The frame of every centred dialog: modal over the dimmed window, in the middle of it, on a
// rounded surface (outlined when `outlined`), `maxWidth` wide at most and leaving `sideMargin` of a
// narrower window free. Its content is one item laid out at the dialog's inner width, which assistive
// technology reads as a dialog named `title`.
Popup {
    id: root

    property string title
    property real maxWidth: 360
    property real sideMargin: 48
    property real cornerRadius: 20
    property bool outlined: false
    property color shade: "#80000000"
    default property alias content: frame.data

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min((parent ? parent.width : 368) - sideMargin, maxWidth)
    modal: true
    dim: true
    padding: 24

    Overlay.modal: Rectangle { color: root.shade }

    background: Rectangle {
        color: ThemeProvider.surface
        radius: root.cornerRadius
        border.width: root.outlined ? 1 : 0
        border.color: ThemeProvider.border
    }

    contentItem: Item {
        id: frame
        Accessible.role: Accessible.Dialog
        Accessible.name: root.title
        implicitHeight: childrenRect.height
    }
}
