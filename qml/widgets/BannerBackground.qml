import QtQuick
import Sonvira.Appearance

// A profile's banner: the image when there is an address, else a diagonal accent gradient; under a
// shade that darkens the top and runs into the page's colour (`fadeTo`) at the bottom.
Item {
    id: root

    // A full address (ServiceAddresses.imageUrl) or empty.
    property url source
    property color fadeTo: ThemeProvider.bg

    clip: true

    // A horizontal gradient on a square over the diagonal, turned so that it runs from the top left
    // to the bottom right (drawn the same by every scene-graph renderer).
    Rectangle {
        readonly property real side: Math.sqrt(root.width * root.width + root.height * root.height)
        visible: root.source.toString() === ""
        anchors.centerIn: parent
        width: side
        height: side
        rotation: Math.atan2(root.height, root.width) * 180 / Math.PI
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: ThemeProvider.alpha(ThemeProvider.accent, 0.45) }
            GradientStop { position: 1; color: ThemeProvider.surface2 }
        }
    }
    Image {
        anchors.fill: parent
        visible: root.source.toString() !== ""
        source: root.source
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: 1600
        asynchronous: true
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.25) }
            GradientStop { position: 0.55; color: "transparent" }
            GradientStop { position: 1; color: root.fadeTo }
        }
    }
}
