import QtQuick
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Playback
import Sonvira.Ui

// The desktop player view's lyrics: a ring while loading, the message, the 3-2-1 countdown before
// the first synced line, or every line with the current one large and brought to 40 % of the height.
// Only the current line and the countdown change with the position; the rows never rebuild.
Item {
    id: root

    required property DesktopLyricsModel lyrics

    ProgressRing {
        anchors.centerIn: parent
        visible: root.lyrics.loading
        strokeWidth: 2
        color: ThemeProvider.text
    }
    Text {
        objectName: "desktopLyricsMessage"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: !root.lyrics.loading && (root.lyrics.message !== "" || root.lyrics.lines.count === 0)
        text: root.lyrics.message !== "" ? root.lyrics.message : "Текст не найден"
        font.pixelSize: 15
        color: ThemeProvider.textMute
    }

    readonly property bool hasLines: !lyrics.loading && lyrics.message === "" && lyrics.lines.count > 0

    Text {
        id: countdown
        objectName: "lyricsCountdown"
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: root.hasLines && root.lyrics.countdown > 0
        text: root.lyrics.countdown
        font.pixelSize: 96
        font.weight: 900
        lineHeight: 1
        color: ThemeProvider.accent
        Connections {
            target: root.lyrics
            function onCountdownChanged() { if (root.lyrics.countdown > 0) countIn.restart() }
        }
        ParallelAnimation {
            id: countIn
            NumberAnimation { target: countdown; property: "opacity"; from: 0; to: 1; duration: 260 }
            NumberAnimation { target: countdown; property: "scale"; from: 1.4; to: 1; duration: 260; easing.type: Easing.OutCubic }
        }
    }

    ListView {
        id: list
        objectName: "desktopLyricsList"
        anchors.fill: parent
        visible: root.hasLines && root.lyrics.countdown === 0
        clip: true
        model: root.hasLines ? root.lyrics.lines : null
        header: Item { width: 1; height: 120 }
        footer: Item { width: 1; height: 120 }
        boundsBehavior: Flickable.StopAtBounds

        // The offset nearest to `y` that keeps the list within its bounds.
        function bounded(y) {
            return Math.max(originY, Math.min(contentHeight + originY - height, y))
        }
        function follow() {
            const line = root.lyrics.currentLine
            const item = line >= 0 ? itemAtIndex(line) : null
            if (!item)
                return
            scroll.to = bounded(item.y - 0.4 * (height - item.height))
            scroll.restart()
        }
        // The bounds move as rows come into sight with their real heights and as the current line
        // grows: the follow is aimed again inside them, and a list at rest is put back at once. A
        // list left past them spends the listener's next press on returning, and the tap is lost.
        function keepInBounds() {
            if (moving)
                return
            if (!scroll.running) {
                contentY = bounded(contentY)
            } else if (bounded(scroll.to) !== scroll.to) {
                scroll.to = bounded(scroll.to)
                scroll.restart()
            }
        }
        onOriginYChanged: keepInBounds()
        onContentHeightChanged: keepInBounds()

        NumberAnimation {
            id: scroll
            objectName: "desktopLyricsFollow"
            target: list
            property: "contentY"
            duration: 350
            easing.type: Easing.OutCubic
            onFinished: list.keepInBounds()
        }
        Connections {
            target: root.lyrics
            function onCurrentLineChanged() { Qt.callLater(list.follow) }
        }
        onVisibleChanged: if (visible) Qt.callLater(follow)
        onCountChanged: Qt.callLater(follow)

        delegate: Item {
            id: row
            required property int index
            required property string text
            required property var timeMs
            readonly property bool current: index === root.lyrics.currentLine

            width: list.width
            height: line.height + 20

            Text {
                id: line
                textFormat: Text.PlainText
                y: 10
                width: parent.width
                text: row.text
                wrapMode: Text.Wrap
                lineHeight: 1.25
                font.letterSpacing: -0.3
                font.pixelSize: row.current ? 24 : 18
                font.weight: row.current ? 900 : 700
                color: row.current ? ThemeProvider.text : ThemeProvider.textMute
                opacity: row.current || root.lyrics.currentLine < 0 ? 1 : 0.45
                scale: row.current ? 1 : 0.96
                transformOrigin: Item.Left
                Behavior on font.pixelSize { NumberAnimation { duration: 380; easing.type: Easing.OutCubic } }
                Behavior on color { ColorAnimation { duration: 380; easing.type: Easing.OutCubic } }
                Behavior on opacity { NumberAnimation { duration: 380; easing.type: Easing.OutCubic } }
                Behavior on scale { NumberAnimation { duration: 380; easing.type: Easing.OutCubic } }
            }
            MouseArea {
                anchors.fill: parent
                enabled: root.lyrics.synced
                onClicked: PlayerProvider.seek(row.timeMs)
            }
            PressTarget {
                enabled: root.lyrics.synced
                role: Accessible.ListItem
                name: row.text
                onActivated: PlayerProvider.seek(row.timeMs)
            }
        }
    }

    // The list's top and bottom edges fade into the panel the view sits on, over 12 % of its height.
    Rectangle {
        visible: list.visible
        width: parent.width
        height: parent.height * 0.12
        gradient: Gradient {
            GradientStop { position: 0; color: ThemeProvider.surface }
            GradientStop { position: 1; color: ThemeProvider.alpha(ThemeProvider.surface, 0) }
        }
    }
    Rectangle {
        visible: list.visible
        anchors.bottom: parent.bottom
        width: parent.width
        height: parent.height * 0.12
        gradient: Gradient {
            GradientStop { position: 0; color: ThemeProvider.alpha(ThemeProvider.surface, 0) }
            GradientStop { position: 1; color: ThemeProvider.surface }
        }
    }
}
