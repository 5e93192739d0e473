import QtQuick
import Sonvira.Appearance

// A tab whose screen is not built yet: its name in the middle.
Item {
    property string label

    Text {
        anchors.centerIn: parent
        text: parent.label
        color: ThemeProvider.textMute
        font.pixelSize: 18
        font.weight: 700
    }
}
