import QtQuick
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Playback
import Sonvira.Ui

// The queue in place of the full player's cover: a title with the count and a clear control, and
// every entry, the current one highlighted and kept in the middle of the view. A tap, Enter or Space
// plays that entry; a sideways swipe takes it out, its handle drags it to another place.
Item {
    id: root

    QueueModel { id: queue; objectName: "playerQueueModel"; player: PlayerProvider }
    QueueEdits { id: edits; model: queue; list: list }

    function scrollToCurrent() {
        const index = PlayerProvider.currentIndex
        if (!visible || index < 0 || list.count === 0)
            return
        const largest = Math.max(0, list.contentHeight + list.bottomMargin - list.height)
        centre.to = Math.max(0, Math.min(largest, index * 54 - list.height / 2 + 27))
        centre.restart()
    }

    Component.onCompleted: Qt.callLater(scrollToCurrent)
    onVisibleChanged: if (visible) Qt.callLater(scrollToCurrent)
    Connections {
        target: PlayerProvider
        function onCurrentIndexChanged() { root.scrollToCurrent() }
    }

    Column {
        anchors.centerIn: parent
        visible: queue.count === 0
        spacing: 10
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\ue03d"
            font.family: "Material Icons"
            font.pixelSize: 40
            color: ThemeProvider.alpha(ThemeProvider.text, 0.3)
        }
        Text {
            textFormat: Text.PlainText
            text: "Очередь пуста"
            font.pixelSize: 14
            color: ThemeProvider.textMute
        }
    }

    Text {
        id: title
        objectName: "queueTitle"
        textFormat: Text.PlainText
        visible: queue.count > 0
        x: 24
        y: 8
        text: "Очередь (" + queue.count + ")"
        font.pixelSize: 13
        font.weight: 700
        color: ThemeProvider.textMute
    }
    Text {
        id: clearLabel
        objectName: "queueClearPhone"
        textFormat: Text.PlainText
        visible: queue.count > 1
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: title.verticalCenter
        text: "Очистить"
        font.pixelSize: 13
        font.weight: 700
        color: ThemeProvider.accent
        MouseArea { anchors.fill: parent; anchors.margins: -10; onClicked: edits.clear() }
        PressTarget { name: "Очистить очередь"; radius: 6; onActivated: edits.clear() }
    }

    ListView {
        id: list
        objectName: "playerQueueList"
        visible: queue.count > 0
        anchors.top: title.bottom
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        leftMargin: 12
        rightMargin: 12
        bottomMargin: 8
        boundsBehavior: Flickable.StopAtBounds
        model: queue

        NumberAnimation { id: centre; objectName: "queueCentring"; target: list; property: "contentY"; duration: 350; easing.type: Easing.InOutQuad }

        // The row a drag started on, and where it would land.
        property int dragFrom: -1
        property int dropAt: -1

        Rectangle {
            objectName: "phoneQueueDropLine"
            readonly property Item target: list.dropAt >= 0 && list.dropAt !== list.dragFrom
                                           ? list.itemAtIndex(list.dropAt) : null
            visible: target !== null
            parent: list.contentItem
            z: 2
            width: list.width - list.leftMargin - list.rightMargin
            height: 3
            radius: 1.5
            color: ThemeProvider.accent
            y: !target ? 0 : list.dropAt < list.dragFrom ? target.y - 2 : target.y + target.height - 1
        }

        delegate: TrackRow {
            id: row
            required index
            required title
            required artist
            required property var track
            required current

            width: list.width - list.leftMargin - list.rightMargin
            height: 54
            // How far a sideways swipe has gone; past a third of the row it takes the entry out.
            property real swipeX: 0
            property real swipeStart: 0
            transform: Translate { x: row.swipeX }
            opacity: 1 - Math.min(Math.abs(row.swipeX) / width, 0.6)

            DragHandler {
                id: swipe
                yAxis.enabled: false
                target: null
                onCentroidChanged: if (active) row.swipeX = centroid.scenePosition.x - row.swipeStart
                onActiveChanged: {
                    if (active) {
                        row.swipeStart = centroid.scenePressPosition.x
                        return
                    }
                    const far = Math.abs(row.swipeX) > row.width / 3
                    row.swipeX = 0
                    if (far)
                        edits.remove(row.index)
                }
            }
            Rectangle {
                anchors.fill: parent
                anchors.topMargin: 1
                anchors.bottomMargin: 1
                radius: ThemeProvider.r(12)
                color: ThemeProvider.alpha(ThemeProvider.accent, row.current ? 0.1 : 0)
                border.width: 1
                border.color: ThemeProvider.alpha(ThemeProvider.accent, row.current ? 0.25 : 0)
                Behavior on color { enabled: ThemeProvider.animationsEnabled; ColorAnimation { duration: 200 } }
                Behavior on border.color {
                    enabled: ThemeProvider.animationsEnabled
                    ColorAnimation { duration: 200 }
                }
            }
            Text {
                id: eq
                textFormat: Text.PlainText
                visible: row.current
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                text: "\ue01d"
                font.family: "Material Icons"
                font.pixelSize: 16
                color: ThemeProvider.accent
            }
            Column {
                anchors.left: parent.left
                anchors.leftMargin: row.current ? 12 + 16 + 8 : 12
                anchors.right: duration.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: row.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13.5 * ThemeProvider.fontSize
                    font.weight: 700
                    color: row.current ? ThemeProvider.accent : ThemeProvider.text
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    visible: ThemeProvider.showArtist && row.artist !== ""
                    text: row.artist
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 11.5 * ThemeProvider.fontSize
                    color: ThemeProvider.textMute
                }
            }
            Text {
                id: handle
                objectName: "phoneQueueDragHandle"
                textFormat: Text.PlainText
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
                text: "\ue945"
                font.family: "Material Icons"
                font.pixelSize: 20
                color: ThemeProvider.textDim
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -12
                    preventStealing: true
                    onPositionChanged: mouse => {
                        list.dragFrom = row.index
                        const y = mapToItem(list.contentItem, mouse.x, mouse.y).y
                        const at = list.indexAt(list.leftMargin + 1, Math.max(0, Math.min(y, list.contentHeight - 1)))
                        list.dropAt = at >= 0 ? at : queue.count - 1
                    }
                    onReleased: {
                        const from = list.dragFrom, to = list.dropAt
                        list.dragFrom = -1
                        list.dropAt = -1
                        if (from >= 0 && to >= 0)
                            edits.move(from, to)
                    }
                }
                PressTarget {
                    name: "Переместить выше"
                    radius: 4
                    onActivated: edits.move(row.index, row.index - 1)
                }
            }
            Text {
                id: duration
                textFormat: Text.PlainText
                anchors.right: handle.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: ThemeProvider.showDuration ? row.track.displayDuration : ""
                font.pixelSize: 11.5 * ThemeProvider.fontSize
                color: ThemeProvider.textMute
            }
            onActivated: index => queue.play(index)
            onActiveFocusChanged: if (!activeFocus) spokenNote = ""
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Delete && event.modifiers === Qt.NoModifier)
                    edits.remove(row.index)
                else if ((event.key === Qt.Key_Up || event.key === Qt.Key_Down) && event.modifiers === Qt.AltModifier)
                    edits.move(row.index, row.index + (event.key === Qt.Key_Up ? -1 : 1))
                else
                    return
                event.accepted = true
            }
        }
    }
}
