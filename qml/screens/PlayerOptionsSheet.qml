import QtQuick
import QtQuick.Controls
import "../widgets"
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Library
import Sonvira.Playback
import Sonvira.Service

// The full player's options for a track, a modal bottom sheet: like, add to the queue, download,
// share and "О треке". The sheet closes before each action runs. The like asks for `likeView`, the
// screen, so its failure still reaches the screen after the sheet closed.
Popup {
    id: root

    property var track
    required property Item likeView
    signal infoRequested(var track)
    signal addedToQueue()

    function openFor(t) {
        track = t
        liked = Likes.contains(t.id)
        downloaded = DownloadsProvider.isDownloaded(t.id)
        open()
    }
    property bool liked: false
    property bool downloaded: false

    component OptionItem: Item {
        id: item
        property string icon
        property string label
        property color tint: "transparent"
        readonly property bool tinted: tint.a > 0
        signal tapped()
        // The sheet's width, not the column's: a positioner leaves out an item that was 0 wide when
        // it laid out, and the column is 0 wide until the popup sizes it.
        width: root.availableWidth
        height: Math.max(20, caption.implicitHeight) + 24
        Row {
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: item.icon
                font.family: "Material Icons"
                font.pixelSize: 20
                color: item.tinted ? item.tint : ThemeProvider.textDim
            }
            Text {
                id: caption
                anchors.verticalCenter: parent.verticalCenter
                text: item.label
                font.pixelSize: 14
                font.weight: 600
                color: item.tinted ? item.tint : ThemeProvider.text
            }
        }
        MouseArea { anchors.fill: parent; onClicked: item.tapped() }
    }

    objectName: "playerOptions"
    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 640) : 390
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    leftPadding: 16
    rightPadding: 16
    topPadding: 20
    bottomPadding: 32
    Overlay.modal: Rectangle { color: "#8a000000" }

    background: Item {
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height + 24
            radius: 24
            color: ThemeProvider.surface
            border.width: 1
            border.color: ThemeProvider.border
        }
    }

    contentItem: Column {
        Accessible.role: Accessible.Dialog
        Accessible.name: "Действия с треком"
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 4
            radius: 2
            color: ThemeProvider.border
        }
        Item { width: 1; height: 20 }
        Row {
            width: root.availableWidth
            spacing: 12
            TrackCover {
                size: 46
                radius: ThemeProvider.r(10)
                iconSize: 22
                track: root.track
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 46 - 12
                Text {
                    width: parent.width
                    text: root.track ? root.track.title : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 14
                    font.weight: 700
                    color: ThemeProvider.text
                }
                Text {
                    width: parent.width
                    text: root.track ? root.track.artist : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13
                    color: ThemeProvider.textMute
                }
            }
        }
        Item { width: 1; height: 16 }
        Rectangle { width: root.availableWidth; height: 1; color: ThemeProvider.border }
        Item { width: 1; height: 8 }

        OptionItem {
            objectName: "optionLike"
            icon: root.liked ? "\ue87d" : "\ue87e"
            label: root.liked ? "Убрать из избранного" : "В избранное"
            tint: root.liked ? ThemeProvider.accent : "transparent"
            onTapped: {
                // The heart flips at once; the sheet is gone before the answer comes.
                LikeService.toggle(root.track, LikeService.OptionsSheet, root.likeView)
                root.close()
            }
        }
        OptionItem {
            objectName: "optionQueue"
            icon: "\ue03b"
            label: "Добавить в очередь"
            onTapped: {
                PlayerProvider.addToQueue(root.track)
                root.close()
                root.addedToQueue()
            }
        }
        OptionItem {
            objectName: "optionDownload"
            icon: "\ue2c4"
            label: root.downloaded ? "Уже скачано" : "Скачать"
            onTapped: {
                root.close()
                DownloadsProvider.startDownload(root.track, ApiService)
            }
        }
        OptionItem {
            objectName: "optionShare"
            icon: "\ue80d"
            label: "Поделиться"
            onTapped: {
                root.close()
                ApiService.startShareTrack(root.track)
            }
        }
        OptionItem {
            objectName: "optionInfo"
            icon: "\ue88e"
            label: "О треке"
            onTapped: {
                root.close()
                root.infoRequested(root.track)
            }
        }
    }
}
