import QtQuick
import "../widgets"
import Sonvira.Appearance
import Sonvira.Playback
import Sonvira.Ui

// The queue beside the main panel: a header with the count and a close control, then every
// queued track; a tap on a row plays it.
Item {
    id: root

    signal closeRequested()

    QueueModel {
        id: queue
        objectName: "queueModel"
        player: PlayerProvider
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.topMargin: 14
        anchors.rightMargin: 8
        anchors.bottomMargin: 10

        Item {
            id: header
            width: parent.width
            height: 36

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Text {
                    id: heading
                    textFormat: Text.PlainText
                    text: "Очередь"
                    color: ThemeProvider.text
                    font.pixelSize: 16
                    font.weight: 900
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.baseline: heading.baseline
                    text: queue.count
                    color: ThemeProvider.textMute
                    font.pixelSize: 12
                }
            }
            HoverIcon {
                objectName: "queueClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icon: "\ue5cd"
                tooltip: "Закрыть очередь (Esc)"
                name: "Закрыть очередь"
                iconSize: 20
                boxSize: 36
                onClicked: root.closeRequested()
            }
        }

        ListView {
            id: list
            objectName: "queueList"
            anchors.top: header.bottom
            anchors.topMargin: 10
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            spacing: 2
            boundsBehavior: Flickable.StopAtBounds
            model: queue
            delegate: QueueRow {
                width: list.width
                onActivated: index => queue.play(index)
            }
        }

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: list
            visible: queue.count === 0
            text: "Очередь пуста"
            color: ThemeProvider.textMute
            font.pixelSize: 13
        }
    }
}
