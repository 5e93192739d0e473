import QtQuick
import QtQuick.Window

// Gives the window's keys back when the pointer is used: a press anywhere but in the focused text
// field takes the focus from the control Tab had reached (its ring goes) or from the text field,
// and keeps it here, where no key is taken. The press itself still goes to what lies under it.
// It lies over everything else of its screen, since a control that takes its press with a
// MouseArea keeps it from the pointer handlers of the items beneath: it sees each press first, and
// a text field pressed then takes the focus from here.
Item {
    id: root
    objectName: "pointerFocusReset"

    anchors.fill: parent
    z: 1000

    function release(scenePosition) {
        const focused = Window.activeFocusItem
        if (!focused || focused === root)
            return
        const typing = focused instanceof TextInput || focused instanceof TextEdit
        if (typing && focused.contains(focused.mapFromItem(null, scenePosition.x, scenePosition.y)))
            return
        root.forceActiveFocus(Qt.MouseFocusReason)
    }

    PointHandler {
        acceptedButtons: Qt.LeftButton | Qt.RightButton | Qt.MiddleButton
        onActiveChanged: if (active) root.release(point.scenePosition)
    }
}
