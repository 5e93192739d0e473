import QtQuick
import QtQuick.Controls
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Library
import Sonvira.Playback
import Sonvira.Service

// The downloads: the count with the likes waiting to be sent, the refresh (a rescan, then the
// replay of those likes), the last error, the running downloads with their progress and the saved
// tracks with their sync mark, heart and delete.
Item {
    id: root
    objectName: "downloadsView"

    readonly property int count: saved.count
    readonly property int pending: LikeService.pendingLikesCount

    DownloadsModel {
        id: saved
        objectName: "downloadsModel"
        downloads: DownloadsProvider
        player: PlayerProvider
        likes: LikeService
    }
    DownloadTasksModel { id: running; downloads: DownloadsProvider }

    function toggleLike(track) { LikeService.toggle(track, LikeService.DownloadsRow, root) }

    ListView {
        id: list
        objectName: "downloadsList"
        anchors.fill: parent
        clip: true
        model: saved
        boundsBehavior: Flickable.DragOverBounds

        header: Column {
            width: list.width
            Item {
                width: parent.width
                // The subtitle wraps on a narrow window rather than hiding the pending likes.
                height: Math.max(76, titles.implicitHeight + 24)
                Column {
                    id: titles
                    x: 20
                    width: parent.width - 100
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text {
                        textFormat: Text.PlainText
                        text: "Скачанные"
                        color: ThemeProvider.text
                        font.pixelSize: 26
                        font.weight: 900
                    }
                    Text {
                        objectName: "downloadsSubtitle"
                        textFormat: Text.PlainText
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: (root.count > 0 ? Format.tracks(root.count) + " · работает без интернета" : "Пока пусто")
                              + (root.pending > 0 ? " · лайков к отправке: " + root.pending : "")
                        color: ThemeProvider.textDim
                        font.pixelSize: 14
                    }
                }
                Rectangle {
                    objectName: "downloadsRefresh"
                    readonly property bool enabledNow: !DownloadsProvider.scanning
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    radius: ThemeProvider.r(10)
                    color: ThemeProvider.surface
                    border.color: ThemeProvider.border
                    ProgressRing {
                        anchors.centerIn: parent
                        side: 18
                        visible: DownloadsProvider.scanning
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        visible: !DownloadsProvider.scanning
                        text: "\ue5d5" // refresh
                        font.family: "Material Icons"
                        font.pixelSize: 20
                        color: ThemeProvider.text
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: parent.enabledNow
                        cursorShape: Qt.PointingHandCursor
                        onClicked: DownloadsProvider.startRefresh()
                    }
                    PressTarget {
                        name: "Обновить скачанные"
                        radius: parent.radius
                        enabled: parent.enabledNow
                        onActivated: DownloadsProvider.startRefresh()
                    }
                }
            }
            Text {
                objectName: "downloadsError"
                textFormat: Text.PlainText
                visible: DownloadsProvider.lastError !== ""
                x: 20
                width: parent.width - 40
                bottomPadding: 8
                wrapMode: Text.WordWrap
                text: DownloadsProvider.lastError
                color: "#ff5252"
                font.pixelSize: 13
            }
            Repeater {
                model: running
                delegate: Item {
                    id: task
                    objectName: "downloadProgressRow"
                    required property var track
                    required property real progress
                    required property string status
                    width: list.width
                    height: 52
                    Text {
                        textFormat: Text.PlainText
                        x: 20
                        y: 8
                        width: parent.width - 40 - statusText.implicitWidth - 12
                        elide: Text.ElideRight
                        text: task.track.title
                        color: ThemeProvider.text
                        font.pixelSize: 15
                        font.weight: 600
                    }
                    Text {
                        id: statusText
                        objectName: "downloadStatus"
                        textFormat: Text.PlainText
                        anchors.right: parent.right
                        anchors.rightMargin: 20
                        y: 8
                        text: task.status
                        color: ThemeProvider.textDim
                        font.pixelSize: 13
                    }
                    Rectangle {
                        id: bar
                        objectName: "downloadBar"
                        readonly property bool indeterminate: task.progress <= 0
                        property real sweep: 0
                        x: 20
                        y: 34
                        width: parent.width - 40
                        height: 4
                        radius: 2
                        clip: true
                        color: ThemeProvider.surface2
                        Rectangle {
                            x: bar.indeterminate ? bar.sweep : 0
                            width: bar.width * (bar.indeterminate ? 0.3 : Math.min(task.progress, 1))
                            height: parent.height
                            radius: 2
                            color: ThemeProvider.accent
                        }
                        NumberAnimation on sweep {
                            running: bar.indeterminate && bar.visible
                            loops: Animation.Infinite
                            from: -bar.width * 0.3
                            to: bar.width
                            duration: 1200
                        }
                    }
                }
            }
        }

        delegate: TrackRow {
            id: row
            objectName: "downloadRow"
            required property var track
            required property string coverPath
            required property bool hasPendingLike
            required index
            title: track.title
            artist: track.artist
            width: list.width
            height: 68
            onActivated: index => saved.play(index)

            LikeStatus { id: like; likes: Likes; trackId: row.track.id }

            TrackCover {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                track: row.track
                size: 48
                radius: ThemeProvider.r(10)
            }
            Column {
                x: 76
                width: parent.width - x - icons.width - 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.track.title
                    color: ThemeProvider.text
                    font.pixelSize: 15
                    font.weight: 600
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.track.artist !== "" ? row.track.artist : "Неизвестный"
                    color: ThemeProvider.textDim
                    font.pixelSize: 13
                }
            }
            Row {
                id: icons
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "pendingLikeMark"
                    textFormat: Text.PlainText
                    visible: row.hasPendingLike
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\ue627" // sync
                    font.family: "Material Icons"
                    font.pixelSize: 16
                    color: ThemeProvider.textDim
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Лайк ждёт отправки"
                }
                IconButton {
                    objectName: "downloadLike"
                    icon: like.liked ? "\ue87d" : "\ue87e"
                    color: like.liked ? ThemeProvider.accent : ThemeProvider.alpha(ThemeProvider.text, 0.4)
                    Accessible.role: Accessible.Button
                    Accessible.name: like.liked ? "Убрать из избранного" : "В избранное"
                    Accessible.onPressAction: root.toggleLike(row.track)
                    onClicked: root.toggleLike(row.track)
                }
                IconButton {
                    objectName: "downloadDelete"
                    icon: "\ue872" // delete_outline
                    color: ThemeProvider.alpha(ThemeProvider.text, 0.4)
                    Accessible.role: Accessible.Button
                    Accessible.name: "Удалить загрузку"
                    Accessible.onPressAction: DownloadsProvider.startRemove(row.track.id)
                    onClicked: DownloadsProvider.startRemove(row.track.id)
                }
            }
        }

        footer: Item {
            width: list.width
            // The empty state fills what the header leaves, and the last row scrolls clear of the mini-player.
            height: root.count === 0 && running.count === 0 ? Math.max(list.height - list.headerItem.height, 260) : 120
            Column {
                objectName: "downloadsEmpty"
                visible: root.count === 0 && running.count === 0
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 340)
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "\ue2c4" // file_download
                    font.family: "Material Icons"
                    font.pixelSize: 48
                    color: ThemeProvider.textDim
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Пока ничего не скачано"
                    color: ThemeProvider.text
                    font.pixelSize: 17
                    font.weight: 800
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "Нажмите на трек и выберите «Скачать». Тогда он будет играть без интернета."
                    color: ThemeProvider.textDim
                    font.pixelSize: 14
                }
            }
        }
    }
}
