import QtQuick
import Sonvira.Appearance

// The upper-case title above a settings card.
Text {
    textFormat: Text.PlainText
    leftPadding: 4
    font.pixelSize: 11
    font.weight: 700
    font.letterSpacing: 1
    font.capitalization: Font.AllUppercase
    color: ThemeProvider.textMute
}
