import QtQuick
import "../widgets"
import Sonvira.Appearance
import Sonvira.Playback
import Sonvira.Ui

// The queue beside the main panel: a header with the count, a clear and a close control, then every
// queued track; a tap on a row plays it. A row's handle drags it to another place (a line shows where
// it lands), its button, or Delete, takes it out, Alt+↑ / Alt+↓ move it; a remove or a clear offers
// "Вернуть" for 4 seconds.
Item {
    id: root

    signal closeRequested()

    QueueModel {
        id: queue
        objectName: "queueModel"
        player: PlayerProvider
    }
    QueueEdits { id: edits; model: queue; list: list }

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
                objectName: "queueClear"
                anchors.right: closeButton.left
                anchors.verticalCenter: parent.verticalCenter
                visible: queue.count > 1
                icon: "\ue0b8"
                tooltip: "Очистить очередь"
                name: "Очистить очередь"
                iconSize: 20
                boxSize: 36
                onClicked: edits.clear()
            }
            HoverIcon {
                id: closeButton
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
            // The row a drag started on, and where it would land.
            property int dragFrom: -1
            property int dropAt: -1
            delegate: QueueRow {
                id: queueRow
                width: list.width
                onActivated: index => queue.play(index)
                onRemoveRequested: edits.remove(index)
                onMoveRequested: to => edits.move(index, to)
                onActiveFocusInsideChanged: if (!activeFocusInside) spokenNote = ""
                onDragMoved: y => {
                    list.dragFrom = index
                    const inList = queueRow.mapToItem(list.contentItem, 0, y).y
                    const at = list.indexAt(0, Math.max(0, Math.min(inList, list.contentHeight - 1)))
                    list.dropAt = at >= 0 ? at : queue.count - 1
                }
                onDragEnded: {
                    const from = list.dragFrom, to = list.dropAt
                    list.dragFrom = -1
                    list.dropAt = -1
                    if (from >= 0 && to >= 0)
                        edits.move(from, to)
                }
            }

            Rectangle {
                objectName: "queueDropLine"
                readonly property Item target: list.dropAt >= 0 && list.dropAt !== list.dragFrom
                                               ? list.itemAtIndex(list.dropAt) : null
                visible: target !== null
                parent: list.contentItem
                z: 2
                x: 4
                width: list.width - 8
                height: 3
                radius: 1.5
                color: ThemeProvider.accent
                // Above the row it lands on when it goes up, below it when it goes down.
                y: !target ? 0 : list.dropAt < list.dragFrom ? target.y - 2 : target.y + target.height - 1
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
