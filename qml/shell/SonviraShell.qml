import QtQuick
import Sonvira.Appearance

// The signed-in shell's frame.
Rectangle {
    color: ThemeProvider.bg
}
