import QtQuick
import Sonvira.Appearance
import Sonvira.Ui

// The 250-pixel sleep-timer dial: the painted rings with the minutes in the middle. A finger turns it
// by the angle of each move; the model keeps the value and locks the page's scrolling meanwhile.
Item {
    id: dial

    required property SettingsModel settings

    width: 250
    height: 250

    TimerDialPainter {
        anchors.fill: parent
        minutes: dial.settings.minutes
        accent: ThemeProvider.accent
        text: ThemeProvider.text
    }
    Column {
        anchors.centerIn: parent
        Text {
            objectName: "dialMinutes"
            anchors.horizontalCenter: parent.horizontalCenter
            text: dial.settings.minutes
            font.pixelSize: 50
            font.weight: 800
            color: ThemeProvider.text
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: dial.settings.dialUnit
            font.pixelSize: 12
            color: ThemeProvider.textMute
        }
    }
    MouseArea {
        objectName: "dialArea"
        anchors.fill: parent
        preventStealing: true
        readonly property point centre: Qt.point(width / 2, height / 2)
        onPressed: mouse => dial.settings.dialPress(Qt.point(mouse.x, mouse.y), centre)
        onPositionChanged: mouse => dial.settings.dialMove(Qt.point(mouse.x, mouse.y), centre)
        onReleased: dial.settings.dialRelease()
        onCanceled: dial.settings.dialRelease()
        Component.onDestruction: dial.settings.dialRelease()
    }
}
