import QtQuick
import Sonvira.Appearance

// The keyboard and screen-reader face of a pointer control, laid over it: Tab reaches it, Enter,
// Return and Space press it, a ring in the accent colour shows the focus, and assistive technology
// reads its role and name and can press it. A control that takes the focus inside a scrolling view
// is scrolled into sight. The control takes its own pointer taps, with a MouseArea (a TapHandler
// beside it would also fire under a popup or a control laid over it), and they never take the focus:
// a pointer press anywhere hands it to the screen's PointerFocusReset, so the ring goes and Space is
// the window's play key again.
Item {
    id: root

    property string name
    property int role: Accessible.Button
    property bool checkable: false
    property bool checked: false
    property real radius: 0
    signal activated()

    function isPress(event) {
        const plain = event.modifiers === Qt.NoModifier || event.modifiers === Qt.KeypadModifier
        return plain && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)
    }

    // Scrolls the nearest enclosing Flickable (lists included) so that the control is in sight.
    function bringIntoView() {
        for (let view = parent; view; view = view.parent) {
            if (!(view instanceof Flickable))
                continue
            const top = mapToItem(view.contentItem, 0, 0).y
            if (top < view.contentY)
                view.contentY = top
            else if (top + height > view.contentY + view.height)
                view.contentY = top + height - view.height
            return
        }
    }

    anchors.fill: parent
    activeFocusOnTab: enabled
    onActiveFocusChanged: if (activeFocus) bringIntoView()

    Accessible.role: root.role
    Accessible.name: root.name
    Accessible.focusable: true
    Accessible.focused: root.activeFocus
    Accessible.checkable: root.checkable
    Accessible.checked: root.checked
    Accessible.onPressAction: root.activated()
    Accessible.onToggleAction: root.activated()

    // A focused control takes Space from the window's own shortcut for play and pause.
    Keys.onShortcutOverride: event => event.accepted = root.isPress(event)
    Keys.onPressed: event => {
        if (!root.isPress(event))
            return
        event.accepted = true
        if (!event.isAutoRepeat)
            root.activated()
    }

    Rectangle {
        objectName: "focusRing"
        // Outside the control, so that it shows on accent fills too.
        anchors.fill: parent
        anchors.margins: -3
        radius: root.radius > 0 ? root.radius + 3 : 0
        visible: root.activeFocus
        color: "transparent"
        border.width: 2
        border.color: ThemeProvider.accent
    }
}
