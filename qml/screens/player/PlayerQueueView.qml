import QtQuick
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Playback
import Sonvira.Ui

// The queue in place of the full player's cover: a title with the count and every entry, the
// current one highlighted and kept in the middle of the view. A tap, Enter or Space plays that
// entry.
Item {
    id: root

    QueueModel { id: queue; objectName: "playerQueueModel"; player: PlayerProvider }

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

        delegate: TrackRow {
            id: row
            required index
            required title
            required artist
            required property var track
            required current

            width: list.width - list.leftMargin - list.rightMargin
            height: 54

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
                id: duration
                textFormat: Text.PlainText
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: ThemeProvider.showDuration ? row.track.displayDuration : ""
                font.pixelSize: 11.5 * ThemeProvider.fontSize
                color: ThemeProvider.textMute
            }
            onActivated: index => queue.play(index)
        }
    }
}
