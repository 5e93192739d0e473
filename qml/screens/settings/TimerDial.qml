import QtQuick
import Sonvira.Appearance
import Sonvira.Ui

// The 250-pixel sleep-timer dial: the painted rings with the minutes in the middle. A finger turns it
// by the angle of each move; the model keeps the value and locks the page's scrolling meanwhile. Tab
// reaches it as a slider: the arrows move it a minute, Page Up and Page Down a quarter of an hour.
Item {
    id: dial

    required property SettingsModel settings
    // A screen reader's slider values.
    readonly property int value: settings.minutes
    readonly property int minimumValue: 0
    readonly property int maximumValue: 180

    width: 250
    height: 250
    activeFocusOnTab: true

    Accessible.role: Accessible.Slider
    Accessible.name: "Минуты таймера сна"
    Accessible.focusable: true
    Accessible.focused: dial.activeFocus
    Accessible.onIncreaseAction: dial.settings.stepMinutes(1)
    Accessible.onDecreaseAction: dial.settings.stepMinutes(-1)
    Keys.onPressed: event => {
        const steps = {[Qt.Key_Up]: 1, [Qt.Key_Right]: 1, [Qt.Key_Down]: -1, [Qt.Key_Left]: -1,
                       [Qt.Key_PageUp]: 15, [Qt.Key_PageDown]: -15}
        if (event.modifiers !== Qt.NoModifier || steps[event.key] === undefined)
            return
        event.accepted = true
        dial.settings.stepMinutes(steps[event.key])
    }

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
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: dial.settings.minutes
            font.pixelSize: 50
            font.weight: 800
            color: ThemeProvider.text
        }
        Text {
            textFormat: Text.PlainText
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
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -3
        radius: width / 2
        visible: dial.activeFocus
        color: "transparent"
        border.width: 2
        border.color: ThemeProvider.accent
    }
}
