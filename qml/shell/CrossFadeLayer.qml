import QtQuick

// One of the main panel's two contents: it fades in while scaling from `enterScale` to 1 when
// shown, and fades out when hidden. Hidden, it is not drawn but its children stay alive. A layer
// on its way out takes no input, so a tap during its fade reaches the layer coming in below it;
// the value `shown` is built with is taken as it is, without a fade.
Item {
    id: layer

    property bool shown: true
    property real enterScale: 1
    property bool _built: false

    visible: opacity > 0
    enabled: shown
    Component.onCompleted: {
        opacity = shown ? 1 : 0
        _built = true
    }
    onShownChanged: {
        if (!_built)
            return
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
