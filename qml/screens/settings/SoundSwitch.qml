import QtQuick
import QtQuick.Controls
import Sonvira.Appearance

// The settings' switch, heard as `name`.
Switch {
    id: root

    property string name

    scale: 0.85
    padding: 0
    Accessible.name: name
    indicator: Rectangle {
        implicitWidth: 40
        implicitHeight: 22
        radius: 11
        color: root.checked ? ThemeProvider.alpha(ThemeProvider.accent, 0.3) : ThemeProvider.surface2
        border.width: root.visualFocus ? 2 : 0
        border.color: ThemeProvider.accent
        Rectangle {
            x: root.checked ? parent.width - width - 3 : 3
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 8
            color: root.checked ? ThemeProvider.accent : ThemeProvider.textMute
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
}
