import QtQuick

// One step of the onboarding wizard: cross-fades in and out over 450 ms, sliding in from 6 % of its
// width to the right when it becomes the current step.
Item {
    id: root

    property bool current: false
    default property alias content: column.data
    property alias spacing: column.spacing
    property real slide: 0

    opacity: current ? 1 : 0
    visible: opacity > 0
    enabled: current
    implicitHeight: column.implicitHeight

    Behavior on opacity { NumberAnimation { duration: 450; easing.type: Easing.OutCubic } }
    onCurrentChanged: if (current) slideIn.restart()

    NumberAnimation {
        id: slideIn
        target: root; property: "slide"; from: 1; to: 0
        duration: 450; easing.type: Easing.OutCubic
    }

    Column {
        id: column
        width: parent.width
        transform: Translate { x: root.slide * root.width * 0.06 }
    }
}
