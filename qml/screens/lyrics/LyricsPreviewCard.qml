import QtQuick
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Ui

// The lyrics card under the full player's controls: the current line large and the next ones small,
// sliding one row up each time the music reaches a new line. A tap opens the full lyrics, whatever
// the card shows.
Rectangle {
    id: root

    required property LyricsModel lyrics
    signal openRequested()

    readonly property bool hasLines: !lyrics.loading && lyrics.message === "" && lyrics.lines.count > 0

    implicitHeight: content.implicitHeight + 32
    radius: ThemeProvider.r(20)
    color: ThemeProvider.alpha(ThemeProvider.accent, 0.14)
    border.width: 1
    border.color: ThemeProvider.alpha(ThemeProvider.accent, 0.22)

    MouseArea { anchors.fill: parent; onClicked: root.openRequested() }
    PressTarget {
        name: "Текст песни"
        radius: root.radius
        onActivated: root.openRequested()
    }

    Column {
        id: content
        x: 18
        y: 16
        width: parent.width - 36
        spacing: 14

        Item {
            width: parent.width
            height: heading.implicitHeight
            Row {
                spacing: 5
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\ue26c"
                    font.family: "Material Icons"
                    font.pixelSize: 13
                    color: ThemeProvider.accent
                }
                Text {
                    id: heading
                    textFormat: Text.PlainText
                    text: "Текст"
                    font.pixelSize: 11
                    font.weight: 700
                    font.letterSpacing: 0.5
                    color: ThemeProvider.accent
                }
            }
            Text {
                textFormat: Text.PlainText
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "\ue5cc"
                font.family: "Material Icons"
                font.pixelSize: 11
                color: ThemeProvider.alpha(ThemeProvider.accent, 0.6)
            }
        }

        Row {
            visible: root.lyrics.loading
            spacing: 10
            ProgressRing {
                anchors.verticalCenter: parent.verticalCenter
                side: 14
                strokeWidth: 1.5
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
            objectName: "previewMessage"
            textFormat: Text.PlainText
            visible: !root.lyrics.loading && !root.hasLines
            text: root.lyrics.message !== "" ? root.lyrics.message : "Текст не найден"
            font.pixelSize: 13
            color: ThemeProvider.textMute
        }
        // Made afresh for each set of lines, so a new track starts at its own current line.
        Loader {
            width: parent.width
            active: root.hasLines
            visible: active
            sourceComponent: LyricsPreviewLines { lyrics: root.lyrics }
        }
    }
}
