import QtQuick
import Sonvira.Appearance
import Sonvira.Ui

// Six rows of 42 px from the shown line. When the current line moves, all rows slide up by one row
// over 350 ms while the top one fades out; then the rows are drawn again from the new current line.
// A change during a slide restarts it, and only the last one counts.
Item {
    id: root

    required property LyricsModel lyrics

    property int shownIndex: 0
    property var texts: []
    property real slideY: 0
    property real fade: 1

    implicitHeight: 252
    clip: true

    // Draws the rows from the current line, at rest.
    function showCurrent() {
        shownIndex = lyrics.currentLine
        texts = lyrics.textsFrom(shownIndex)
        slideY = 0
        fade = 1
    }

    Component.onCompleted: showCurrent()

    // Hidden (the player closed, or the desktop layout shown), the rows only follow: a slide nobody
    // sees would still draw every frame of it.
    Connections {
        target: root.lyrics
        function onCurrentLineChanged() {
            if (root.lyrics.currentLine === root.shownIndex)
                return
            if (root.visible) {
                slide.restart()
            } else {
                slide.stop()
                root.showCurrent()
            }
        }
    }

    ParallelAnimation {
        id: slide
        NumberAnimation {
            target: root; property: "slideY"; from: 0; to: -42; duration: 350; easing.type: Easing.OutCubic
        }
        SequentialAnimation {
            PauseAnimation { duration: 105 }
            NumberAnimation { target: root; property: "fade"; from: 1; to: 0; duration: 245 }
        }
        onFinished: root.showCurrent()
    }

    Column {
        y: root.slideY
        width: parent.width
        Repeater {
            model: root.texts
            delegate: Text {
                required property string modelData
                required property int index
                textFormat: Text.PlainText
                width: root.width
                height: 42
                verticalAlignment: Text.AlignVCenter
                text: modelData
                elide: Text.ElideRight
                maximumLineCount: 1
                lineHeight: 1.3
                font.pixelSize: index === 0 ? 21 : 17
                font.weight: index === 0 ? 800 : 500
                color: index === 0 ? ThemeProvider.text : ThemeProvider.alpha(ThemeProvider.text, 0.36)
                opacity: index === 0 ? root.fade : 1
            }
        }
    }
}
