import QtQuick
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Library
import Sonvira.Playback
import Sonvira.Service

// The full player's title and artist with the like heart beside them. The heart runs the one like
// flow: a downloaded track keeps the wish offline when no answer comes, any other reverts, silently.
Item {
    id: root

    required property var track

    implicitHeight: Math.max(texts.implicitHeight, 40) + 16

    LikeStatus { id: like; likes: Likes; trackId: root.track.id }

    Column {
        id: texts
        x: 24
        y: 12
        width: parent.width - 48 - 40 - 8
        spacing: 3
        Text {
            objectName: "metaTitle"
            textFormat: Text.PlainText
            width: parent.width
            text: root.track.title
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ThemeProvider.text
            font.pixelSize: 22
            font.weight: 900
            font.letterSpacing: -0.6
            lineHeight: 1.1
        }
        Text {
            objectName: "metaArtist"
            textFormat: Text.PlainText
            width: parent.width
            text: root.track.artist !== "" ? root.track.artist : "Неизвестный"
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ThemeProvider.textMute
            font.pixelSize: 14
            font.weight: 500
        }
    }

    Rectangle {
        objectName: "metaLike"
        anchors.right: parent.right
        anchors.rightMargin: 24
        y: 12 + (texts.implicitHeight - height) / 2
        width: 40
        height: 40
        radius: 20
        color: ThemeProvider.alpha(ThemeProvider.accent, like.liked ? 0.12 : 0)
        Behavior on color { ColorAnimation { duration: 200 } }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: like.liked ? "\ue87d" : "\ue87e"
            font.family: "Material Icons"
            font.pixelSize: 22
            color: like.liked ? ThemeProvider.accent : ThemeProvider.textMute
            Behavior on color { ColorAnimation { duration: 200 } }
        }
        MouseArea { anchors.fill: parent; onClicked: LikeService.toggle(root.track, LikeService.PlayerDetails, root) }
        PressTarget {
            name: "Нравится"
            radius: 20
            checkable: true
            checked: like.liked
            onActivated: LikeService.toggle(root.track, LikeService.PlayerDetails, root)
        }
    }
}
