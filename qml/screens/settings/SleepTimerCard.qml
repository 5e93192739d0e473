import QtQuick
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Ui

// The sleep timer: collapsed, expanded with the dial and the start button, or running with the
// countdown and the cancel button.
SettingsCard {
    id: card
    objectName: "sleepTimerCard"

    required property SettingsModel settings
    readonly property bool running: settings.running

    Item {
        width: parent.width
        height: header.height + (body.visible ? 16 + body.height : 0) + 28

        Item {
            id: header
            objectName: "sleepTimerHeader"
            x: 14
            y: 14
            width: parent.width - 28
            height: Math.max(22, titles.implicitHeight)
            Text {
                id: bedtime
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: "\uef44"
                font.family: "Material Icons"
                font.pixelSize: 18
                color: card.running ? ThemeProvider.accent : ThemeProvider.textMute
            }
            Column {
                id: titles
                anchors.left: bedtime.right
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    textFormat: Text.PlainText
                    text: "Таймер сна"
                    font.pixelSize: 13
                    font.weight: 600
                    color: ThemeProvider.text
                }
                Text {
                    objectName: "sleepRemainingShort"
                    textFormat: Text.PlainText
                    visible: card.running
                    text: "Осталось " + card.settings.remaining
                    font.pixelSize: 12
                    font.weight: 700
                    color: ThemeProvider.accent
                }
            }
            Text {
                textFormat: Text.PlainText
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !card.running
                text: card.settings.expanded ? "\ue5ce" : "\ue5cf"
                font.family: "Material Icons"
                font.pixelSize: 20
                color: ThemeProvider.textMute
            }
            MouseArea {
                anchors.fill: parent
                enabled: !card.running
                cursorShape: Qt.PointingHandCursor
                onClicked: card.settings.toggleExpanded()
            }
            PressTarget {
                name: "Таймер сна"
                checkable: true
                checked: card.settings.expanded
                enabled: !card.running
                onActivated: card.settings.toggleExpanded()
            }
        }

        Item {
            id: body
            x: 14
            anchors.top: header.bottom
            anchors.topMargin: 16
            width: parent.width - 28
            visible: card.running || card.settings.expanded
            height: card.running ? runningForm.height : dialForm.height

            Column {
                id: runningForm
                width: parent.width
                visible: card.running
                Text {
                    objectName: "sleepRemaining"
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: card.settings.remaining
                    font.pixelSize: 44
                    font.weight: 800
                    color: ThemeProvider.accent
                }
                Item { width: 1; height: 4 }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "музыка остановится, и приложение закроется"
                    font.pixelSize: 12
                    color: ThemeProvider.textMute
                }
                Item { width: 1; height: 18 }
                Rectangle {
                    objectName: "cancelSleepTimer"
                    width: parent.width
                    height: cancelLabel.implicitHeight + 24
                    radius: 12
                    color: ThemeProvider.surface2
                    border.width: 1
                    border.color: ThemeProvider.border
                    Text {
                        id: cancelLabel
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: "Отменить таймер"
                        font.pixelSize: 13
                        font.weight: 700
                        color: ThemeProvider.textDim
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: card.settings.cancelTimer()
                    }
                    PressTarget {
                        name: "Отменить таймер"
                        radius: parent.radius
                        onActivated: card.settings.cancelTimer()
                    }
                }
            }

            Column {
                id: dialForm
                width: parent.width
                visible: !card.running
                Loader {
                    // The dial exists only while shown, so its drag ends with it.
                    anchors.horizontalCenter: parent.horizontalCenter
                    active: card.settings.expanded && !card.running
                    sourceComponent: TimerDial { objectName: "timerDial"; settings: card.settings }
                }
                Item { width: 1; height: 16 }
                Rectangle {
                    objectName: "startSleepTimer"
                    width: parent.width
                    height: startLabel.implicitHeight + 26
                    radius: 12
                    color: ThemeProvider.accent
                    opacity: card.settings.canStart ? 1 : 0.4
                    Text {
                        id: startLabel
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: "Запустить на " + card.settings.caption
                        font.pixelSize: 14
                        font.weight: 800
                        color: ThemeProvider.onAccent
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: card.settings.canStart
                        cursorShape: Qt.PointingHandCursor
                        onClicked: card.settings.startTimer()
                    }
                    PressTarget {
                        name: "Запустить на " + card.settings.caption
                        radius: parent.radius
                        enabled: card.settings.canStart
                        onActivated: card.settings.startTimer()
                    }
                }
            }
        }
    }
}
