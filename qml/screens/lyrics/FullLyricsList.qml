import QtQuick
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Playback
import Sonvira.Ui

// Every lyrics line in 56-px rows. It jumps to the current line when it appears, follows each new
// current line over 300 ms unless the listener is scrolling, and glides back 3 s after the
// listener's last scroll ended. A tap on a timed line seeks there; untimed lines do not react.
ListView {
    id: list

    required property LyricsModel lyrics
    property bool userScrolling: false

    // Within the list's bounds: a list left past them spends the next press on returning, and the
    // tap on a line is lost.
    function offsetFor(line) {
        return lyrics.offsetForLine(line, count, height - topMargin - bottomMargin) - topMargin
    }
    function follow(duration, easing) {
        followAnimation.stop()
        followAnimation.to = offsetFor(lyrics.currentLine)
        followAnimation.duration = duration
        followAnimation.easing.type = easing
        followAnimation.start()
    }

    objectName: "fullLyricsList"
    clip: true
    model: lyrics.lines
    leftMargin: 24
    rightMargin: 24
    topMargin: 16
    bottomMargin: 24
    boundsBehavior: Flickable.DragAndOvershootBounds
    Component.onCompleted: contentY = offsetFor(lyrics.currentLine)

    NumberAnimation { id: followAnimation; objectName: "lyricsFollow"; target: list; property: "contentY" }
    Timer {
        id: snapTimer
        objectName: "lyricsSnapBack"
        interval: 3000
        onTriggered: {
            list.userScrolling = false
            list.follow(400, Easing.OutCubic)
        }
    }

    Connections {
        target: list.lyrics
        function onCurrentLineChanged() {
            if (!list.userScrolling)
                list.follow(300, Easing.OutQuad)
        }
    }
    onMovementStarted: {
        followAnimation.stop()
        snapTimer.stop()
        userScrolling = true
    }
    onMovementEnded: snapTimer.restart()

    delegate: Item {
        id: row
        required property int index
        required property string text
        required property var timeMs

        function seekHere() {
            PlayerProvider.seek(timeMs)
            list.userScrolling = false
            snapTimer.stop()
        }
        readonly property bool current: index === list.lyrics.currentLine

        width: list.width - list.leftMargin - list.rightMargin
        height: 56

        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            text: row.text
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: row.current ? 24 : 15
            font.weight: row.current ? 800 : 500
            font.letterSpacing: row.current ? -0.4 : 0
            color: row.current ? ThemeProvider.text : ThemeProvider.alpha(ThemeProvider.text, 0.35)
            Behavior on font.pixelSize { NumberAnimation { duration: 220; easing.type: Easing.OutQuad } }
            Behavior on color { ColorAnimation { duration: 220; easing.type: Easing.OutQuad } }
        }
        MouseArea {
            anchors.fill: parent
            enabled: list.lyrics.timed
            onClicked: row.seekHere()
        }
        PressTarget {
            enabled: list.lyrics.timed
            role: Accessible.ListItem
            name: row.text
            onActivated: row.seekHere()
        }
    }
}
