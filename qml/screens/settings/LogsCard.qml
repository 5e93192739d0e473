import QtQuick
import "../../widgets"
import QtQuick.Controls
import Sonvira.Appearance
import Sonvira.Ui

// The event log: the number of entries, "Очистить", and a 260-pixel panel with the entries, opened
// at its end. The card reads the log when it is built and each time it is opened; it does not
// follow it.
SettingsCard {
    id: card
    objectName: "logsCard"

    property bool expanded: false

    LogModel { id: log; objectName: "logModel" }

    Item {
        id: header
        objectName: "logsHeader"
        width: parent.width
        height: 22 + 24
        Text {
            id: terminal
            textFormat: Text.PlainText
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            text: "\ueb8e"
            font.family: "Material Icons"
            font.pixelSize: 18
            color: ThemeProvider.accent
        }
        Text {
            textFormat: Text.PlainText
            anchors.left: terminal.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: "Журнал событий"
            font.pixelSize: 13
            font.weight: 600
            color: ThemeProvider.text
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                card.expanded = !card.expanded
                log.reload()
            }
        }
        PressTarget {
            name: "Журнал событий"
            checkable: true
            checked: card.expanded
            onActivated: {
                card.expanded = !card.expanded
                log.reload()
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Text {
                objectName: "logCount"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: log.count
                font.pixelSize: 12
                color: ThemeProvider.textMute
            }
            Text {
                objectName: "clearLog"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                visible: log.count > 0
                text: "Очистить"
                font.pixelSize: 12
                color: ThemeProvider.textMute
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    cursorShape: Qt.PointingHandCursor
                    onClicked: log.clear()
                }
                PressTarget {
                    name: "Очистить журнал"
                    anchors.margins: -6
                    onActivated: log.clear()
                }
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: "\ue5cf"
                font.family: "Material Icons"
                font.pixelSize: 20
                color: ThemeProvider.textMute
                rotation: card.expanded ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: 200 } }
            }
        }
    }
    Item {
        objectName: "logPanel"
        visible: card.expanded
        width: parent.width
        height: visible ? 260 : 0
        // The panel's fill, with the card's lower corners.
        Rectangle {
            anchors.fill: parent
            anchors.margins: 1
            anchors.topMargin: 0
            radius: 15
            color: "#0A0A0A"
            Rectangle {
                width: parent.width
                height: parent.radius
                color: parent.color
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: ThemeProvider.border
        }
        ListView {
            id: list
            objectName: "logList"
            anchors.fill: parent
            anchors.margins: 12
            clip: true
            visible: log.count > 0
            model: log
            delegate: Text {
                required property string line
                textFormat: Text.PlainText
                width: ListView.view.width
                text: line
                wrapMode: Text.WrapAnywhere
                font.family: "monospace"
                font.pixelSize: 11
                color: ThemeProvider.textDim
            }
            NumberAnimation {
                id: toEnd
                target: list
                property: "contentY"
                duration: 200
                easing.type: Easing.OutCubic
            }
            function scrollToEnd() {
                toEnd.to = Math.max(originY, originY + contentHeight - height)
                toEnd.restart()
            }
        }
        Text {
            objectName: "logEmpty"
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: log.count === 0
            text: "Лог пуст"
            font.family: "monospace"
            font.pixelSize: 12
            color: ThemeProvider.textMute
        }
    }
    // Opening the panel scrolls its list to the end once it is laid out.
    onExpandedChanged: if (expanded) Qt.callLater(list.scrollToEnd)
}
