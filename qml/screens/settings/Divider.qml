import QtQuick
import Sonvira.Appearance

Rectangle {
    width: parent ? parent.width : 0
    height: 1
    color: ThemeProvider.border
}
