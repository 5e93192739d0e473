import QtQuick
import "../../widgets"
import "../player"
import Sonvira.Appearance
import Sonvira.Playback
import Sonvira.Ui

// The full-screen lyrics in place of the player page: a header with the track, every line with the
// current one large and kept third from the top, a small progress bar and the compact controls.
// When the listener scrolls the list away it stays there, and 3 seconds after the scroll ends it
// glides back to the current line.
Rectangle {
    id: root

    required property LyricsModel lyrics
    required property var track
    signal closeRequested()

    color: ThemeProvider.bg

    Item {
        id: header
        width: parent.width
        height: 36 + 12 + 8
        Rectangle {
            objectName: "lyricsClose"
            x: 16
            y: 12
            width: 36
            height: 36
            radius: ThemeProvider.r(12)
            color: ThemeProvider.surface
            border.width: 1
            border.color: ThemeProvider.border
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: "\ue313"
                font.family: "Material Icons"
                font.pixelSize: 22
                color: ThemeProvider.textDim
            }
            MouseArea { anchors.fill: parent; onClicked: root.closeRequested() }
            PressTarget {
                name: "Закрыть текст"
                onActivated: root.closeRequested()
            }
        }
        TrackCover {
            id: cover
            x: 16 + 36 + 12
            y: 12 - 2
            size: 40
            radius: ThemeProvider.r(8)
            track: root.track
        }
        Column {
            anchors.left: cover.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: cover.verticalCenter
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: root.track.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                font.weight: 700
                color: ThemeProvider.text
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: root.track.artist
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 11
                color: ThemeProvider.textMute
            }
        }
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.bottom: progress.top
        width: parent.width

        Column {
            anchors.centerIn: parent
            visible: root.lyrics.loading
            spacing: 16
            ProgressRing {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: parent.visible
            }
            Text {
                textFormat: Text.PlainText
                text: "Загружаем текст..."
                font.pixelSize: 13
                color: ThemeProvider.textMute
            }
        }
        Text {
            objectName: "lyricsMessage"
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: !root.lyrics.loading && !list.active
            text: root.lyrics.message !== "" ? root.lyrics.message : "Текст не найден"
            font.pixelSize: 14
            color: ThemeProvider.textMute
        }
        Loader {
            id: list
            anchors.fill: parent
            active: !root.lyrics.loading && root.lyrics.message === "" && root.lyrics.lines.count > 0
            sourceComponent: FullLyricsList { lyrics: root.lyrics }
        }
    }

    PlayerProgress {
        id: progress
        mini: true
        anchors.bottom: controls.top
        x: 20
        width: parent.width - 40
    }
    PlayerControls {
        id: controls
        compact: true
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        width: parent.width
    }
}
