import QtQuick
import "../screens/player"
import "../widgets"
import Sonvira.Appearance
import Sonvira.Ui

// The player frame that grows from the docked mini-player into the full player as the morph value
// goes from 0 to 1. The shell places and sizes the frame; here the background blends from surface to
// bg, the mini content fades out over the first third, and the full player, laid out at the window's
// height from the frame's top, fades in between 0.3 and 0.5. Touches go to the mini content up to 0.3
// and to the full player beyond.
Rectangle {
    id: root

    required property PlayerMorph morph
    // The drag distance from docked to open.
    property real travel
    // The height the full player is laid out at.
    property real fullHeight

    readonly property real v: morph.value
    readonly property bool settledOpen: v >= 0.999

    radius: 20 * (1 - v)
    color: settledOpen ? ThemeProvider.bg : ThemeProvider.mix(ThemeProvider.surface, ThemeProvider.bg, v)
    clip: !settledOpen

    // A tap opens the docked player; a vertical drag moves it. A drag that began on the mini content
    // keeps going after the full player takes over the touches.
    VerticalDragArea {
        objectName: "miniDragArea"
        anchors.fill: parent
        enabled: root.v <= 0.3 || pressed
        onTapped: root.morph.tap()
        onDragged: delta => root.morph.dragBy(delta, root.travel)
        onDragEnded: velocity => root.morph.endDrag(velocity)
    }

    MiniPlayer {
        objectName: "miniContent"
        width: parent.width
        frameRadius: root.radius
        opacity: Math.max(0, Math.min(1, 1 - 3 * root.v))
        visible: opacity > 0
        enabled: root.v <= 0.3
    }

    PlayerScreen {
        objectName: "fullPlayer"
        width: parent.width
        height: root.fullHeight
        opacity: Math.max(0, Math.min(1, (root.v - 0.3) / 0.2))
        visible: root.v > 0.02
        // A drag on the cover keeps going when it brings the player below that point.
        enabled: root.v > 0.3 || dragging
        // Composed once while it fades, so its overlapping parts fade as one picture; no texture is
        // kept while it is fully shown or hidden.
        layer.enabled: opacity > 0 && opacity < 1
        onClose: root.morph.close()
        onDrag: delta => root.morph.dragBy(delta, root.travel)
        onDragEnd: velocity => root.morph.endDrag(velocity)
    }
}
