import QtQuick
import "../../widgets"
import "../lyrics"
import Sonvira.Appearance
import Sonvira.Playback
import Sonvira.Service
import Sonvira.Ui

// The main panel's view of the playing track: a header with the collapse and lyrics controls, the
// track column and, while `showLyrics` is on, the lyrics column beside it.
Item {
    id: root

    property bool showLyrics: true
    signal closeRequested()
    signal toggleLyricsRequested()

    DesktopLyricsModel {
        id: lyricsModel
        objectName: "desktopLyrics"
        player: PlayerProvider
        api: ApiService
        shown: root.showLyrics && root.visible
    }

    Item {
        id: header
        width: parent.width
        height: 60

        HoverIcon {
            objectName: "playerViewClose"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            icon: "\ue313"
            tooltip: "Свернуть (Esc)"
            name: "Свернуть плеер"
            iconSize: 30
            boxSize: 40
            onClicked: root.closeRequested()
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: "СЕЙЧАС ИГРАЕТ"
            color: ThemeProvider.textMute
            font.pixelSize: 11
            font.weight: 800
            font.letterSpacing: 1.4
        }
        HoverIcon {
            objectName: "playerViewLyrics"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            icon: "\ue26c"
            tooltip: root.showLyrics ? "Скрыть текст (L)" : "Показать текст (L)"
            name: "Текст песни"
            checkable: true
            iconSize: 22
            boxSize: 40
            active: root.showLyrics
            onClicked: root.toggleLyricsRequested()
        }
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        readonly property real lyricsWidth: PlayerGeometry.lyricsColumnWidth(width)

        DesktopPlayerColumn {
            objectName: "desktopPlayerColumn"
            x: root.showLyrics ? 28 : Math.max(32, (body.width - width) / 2)
            width: root.showLyrics ? body.width - 56 - body.lyricsWidth - 56
                                   : Math.min(body.width - 64, 620)
            height: root.showLyrics ? body.height - 60 : body.height
            onShareCopied: copiedNotice.show("Название и ссылка скопированы")
        }
        Loader {
            objectName: "desktopLyricsColumn"
            active: root.showLyrics
            x: body.width - 28 - body.lyricsWidth
            width: body.lyricsWidth
            height: body.height - 24
            sourceComponent: DesktopLyricsColumn { lyrics: lyricsModel }
        }
    }

    // "Название и ссылка скопированы" for 4 seconds.
    Rectangle {
        id: copiedNotice
        function show(message) {
            copiedText.text = message
            visible = true
            copiedTimer.restart()
        }
        visible: false
        z: 10
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: copiedText.implicitWidth + 32
        height: copiedText.implicitHeight + 28
        radius: ThemeProvider.r(12)
        color: ThemeProvider.surface3
        Text {
            id: copiedText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            color: ThemeProvider.text
            font.pixelSize: 14
        }
        Timer { id: copiedTimer; interval: 4000; onTriggered: copiedNotice.visible = false }
    }
}
