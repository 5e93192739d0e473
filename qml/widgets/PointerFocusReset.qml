import QtQuick
import QtQuick.Window

// Gives the window's keys back when the pointer is used: a press anywhere but in the focused text
// field takes the focus from the control Tab had reached (its ring goes) or from the text field,
// and keeps it here, where no key is taken. The press itself still goes to what lies under it.
// Placed first in a screen's root, under everything else, so that it sees each press after the
// item under the pointer has had it (a text field pressed has taken the focus by then).
Item {
    id: root
    objectName: "pointerFocusReset"

    anchors.fill: parent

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
