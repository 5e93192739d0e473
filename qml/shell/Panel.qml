import QtQuick
import Sonvira.Appearance

// A rounded surface panel of the desktop frame; its content is clipped to it.
Rectangle {
    radius: ThemeProvider.r(12)
    color: ThemeProvider.surface
    clip: true
}
