import QtQuick
import Sonvira.Appearance
import Sonvira.Ui

// A listener in a list: the picture when there is an address, else the name's first letter.
Rectangle {
    id: root

    // A full address (ServiceAddresses.imageUrl) or empty.
    property url source
    property string initial: "?"
    property real size: 46

    width: size
    height: size
    radius: size / 2
    color: ThemeProvider.mix(ThemeProvider.surface, ThemeProvider.text, 0.13)

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: root.source.toString() === ""
        text: root.initial
        font.pixelSize: 0.4 * root.size
        font.weight: 700
        color: ThemeProvider.alpha(ThemeProvider.text, 0.65)
    }
    CoverImage {
        anchors.fill: parent
        visible: root.source.toString() !== ""
        radius: width / 2
        decodeSize: Math.round(Math.max(2, Screen.devicePixelRatio) * root.size)
        source: root.source
    }
}
