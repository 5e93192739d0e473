import QtQuick
import Sonvira.Appearance

// A settings card: surface, hairline border, corners of 16; its rows stack in a column.
Rectangle {
    default property alias rows: body.data

    width: parent ? parent.width : 0
    implicitHeight: body.implicitHeight
    radius: 16
    color: ThemeProvider.surface
    border.width: 1
    border.color: ThemeProvider.border

    Column {
        id: body
        width: parent.width
    }
}
