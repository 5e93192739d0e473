import QtQuick
import QtQuick.Controls
import Sonvira.Appearance
import Sonvira.Library
import Sonvira.Playback
import Sonvira.Service

// The track menu: a modal bottom sheet with five entries for the row that opened it. Whether the
// track was liked is read once when it opens and does not change while it is shown.
Popup {
    id: root

    property var track
    property bool liked: false
    property bool downloaded: false
    // The row that opened the menu; it gives the like, add-to-queue and share actions. Null once the
    // row has left the screen.
    property Item row: null

    signal infoRequested(var track)

    function openFor(tile) {
        row = tile
        track = tile.track
        liked = tile.isLiked()
        downloaded = DownloadsProvider.isDownloaded(tile.trackId)
        open()
    }

    // An entry's action runs first; then the sheet closes.
    function _run(action) {
        action()
        close()
    }

    objectName: "trackMenu"
    parent: Overlay.overlay
    modal: true
    dim: true
    width: parent ? Math.min(parent.width, 640) : 390
    x: parent ? (parent.width - width) / 2 : 0
    // How far the sheet is up (0 to 1); its panel slides by this while y stays at the bottom edge.
    property real _shown: 1
    y: parent ? parent.height - height : 0
    leftPadding: 16
    rightPadding: 16
    topPadding: 20
    bottomPadding: 32

    Overlay.modal: Rectangle { color: "#8a000000" }

    enter: Transition {
        enabled: ThemeProvider.animationsEnabled
        NumberAnimation { property: "_shown"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        enabled: ThemeProvider.animationsEnabled
        NumberAnimation { property: "_shown"; from: 1; to: 0; duration: 200; easing.type: Easing.InCubic }
    }
    onAboutToShow: if (!ThemeProvider.animationsEnabled) _shown = 1

    // Top corners rounded with a fixed 24 (the bottom ones square) and a hairline along the top.
    background: Item {
        clip: true
        transform: Translate { y: (1 - root._shown) * root.height }
        Rectangle {
            width: parent.width
            height: parent.height + 24
            radius: 24
            color: ThemeProvider.border
        }
        Rectangle {
            y: 0.5
            width: parent.width
            height: parent.height + 24
            radius: 24
            color: ThemeProvider.surface
        }
    }

    contentItem: Column {
        Accessible.role: Accessible.PopupMenu
        Accessible.name: "Действия с треком"
        spacing: 0
        transform: Translate { y: (1 - root._shown) * root.height }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 4
            radius: 2
            color: ThemeProvider.border
        }
        Item { width: 1; height: 16 }
        Row {
            width: parent.width
            spacing: 12
            Rectangle {
                width: 46
                height: 46
                radius: ThemeProvider.r(10)
                color: ThemeProvider.surface2
                Text {
                    anchors.centerIn: parent
                    text: "\ue405"
                    font.family: "Material Icons"
                    font.pixelSize: 22
                    color: ThemeProvider.textMute
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 46 - 12
                spacing: 2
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
                    objectName: "menuArtist"
                    width: parent.width
                    text: root.track && root.track.artist !== "" ? root.track.artist : "Неизвестный"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13
                    color: ThemeProvider.textMute
                }
            }
        }
        Item { width: 1; height: 14 }
        Rectangle {
            width: parent.width
            height: 1
            color: ThemeProvider.border
        }
        Item { width: 1; height: 8 }

        TrackMenuEntry {
            objectName: "menuLike"
            width: parent.width
            icon: root.liked ? "\ue87d" : "\ue87e"
            label: root.liked ? "Убрать из избранного" : "В избранное"
            color: root.liked ? ThemeProvider.accent : ThemeProvider.text
            onTapped: root._run(() => root.row ? root.row.like() : LikeService.toggle(root.track, LikeService.TrackMenu, null))
        }
        TrackMenuEntry {
            objectName: "menuQueue"
            width: parent.width
            icon: "\ue03b"
            label: "Добавить в очередь"
            color: ThemeProvider.text
            onTapped: root._run(() => root.row ? root.row.addToQueue() : PlayerProvider.addToQueue(root.track))
        }
        TrackMenuEntry {
            objectName: "menuDownload"
            width: parent.width
            icon: "\ue2c4"
            label: root.downloaded ? "Уже скачано" : "Скачать"
            color: ThemeProvider.text
            onTapped: root._run(() => DownloadsProvider.startDownload(root.track, ApiService))
        }
        TrackMenuEntry {
            objectName: "menuShare"
            width: parent.width
            icon: "\ue80d"
            label: "Поделиться"
            color: ThemeProvider.text
            onTapped: root._run(() => ApiService.startShareTrack(root.track))
        }
        TrackMenuEntry {
            objectName: "menuInfo"
            width: parent.width
            icon: "\ue88f"
            label: "Информация о треке"
            color: ThemeProvider.text
            onTapped: {
                root.close()
                root.infoRequested(root.track)
            }
        }
    }

    onClosed: row = null
}
