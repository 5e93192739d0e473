import QtQuick
import QtQuick.Controls
import Sonvira.Appearance

// A control's tooltip in the program's look (the track menu's surface, border and rounding), kept
// clear of the window's edges.
ToolTip {
    id: root

    margins: 8
    padding: 8
    leftPadding: 10
    rightPadding: 10

    background: Rectangle {
        radius: ThemeProvider.r(8)
        color: ThemeProvider.surface3
        border.width: 1
        border.color: ThemeProvider.border
    }
    contentItem: Text {
        textFormat: Text.PlainText
        text: root.text
        color: ThemeProvider.text
        font.pixelSize: 12
        font.family: "Inter"
    }
}
