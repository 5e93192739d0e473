import QtQuick

// One of the main panel's two contents: it fades in while scaling from `enterScale` to 1 when
// shown, and fades out when hidden. Hidden, it is not drawn but its children stay alive.
Item {
    id: layer

    property bool shown: true
    property real enterScale: 1

    visible: opacity > 0
    // Built as it is: the binding that sets `shown` while the layer is built must not start a fade
    // (a hidden player view fading out at start would be visible and ask for the lyrics meanwhile).
    Component.onCompleted: {
        fadeIn.stop()
        fadeOut.stop()
        opacity = shown ? 1 : 0
    }
    onShownChanged: {
        if (shown) {
            fadeOut.stop()
            fadeIn.restart()
        } else {
            fadeIn.stop()
            fadeOut.restart()
        }
    }

    ParallelAnimation {
        id: fadeIn
        NumberAnimation { target: layer; property: "opacity"; to: 1; duration: 340; easing.type: Easing.OutCubic }
        NumberAnimation {
            target: layer; property: "scale"; from: layer.enterScale; to: 1
            duration: 340; easing.type: Easing.OutCubic
        }
    }
    NumberAnimation {
        id: fadeOut
        target: layer; property: "opacity"; to: 0; duration: 340; easing.type: Easing.InCubic
    }
}
