import QtQuick
import "../widgets"
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Library
import Sonvira.Playback
import Sonvira.Service
import Sonvira.Ui

// The desktop's player bar: a seek bar across the top, then the current track with its like and
// open controls, the transport above the time, and the lyrics, queue, mute and volume controls.
// It is laid out at its full height and clipped while it slides away.
Rectangle {
    id: root

    property DesktopShellState shellState
    readonly property var track: PlayerProvider.current
    readonly property bool liked: likeStatus.liked

    implicitHeight: 92
    color: ThemeProvider.bg
    clip: true

    LikeStatus { id: likeStatus; likes: Likes; trackId: PlayerProvider.currentId }

    SeekBar {
        id: seekBar
        objectName: "barSeek"
        width: parent.width
        hitHeight: 10
        thickness: 3
    }

    Item {
        id: content
        anchors.top: seekBar.bottom
        width: parent.width
        height: 92 - seekBar.height

        readonly property real unit: (width - 32) / 10

        // The current track.
        Item {
            x: 16
            width: content.unit * 3
            height: parent.height

            TrackCover {
                id: cover
                objectName: "barCover"
                anchors.verticalCenter: parent.verticalCenter
                side: 54
                radius: 6
                track: root.track.isValid ? root.track : null
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                MouseArea { anchors.fill: parent; onClicked: root.shellState.playerOpen = true }
                PressTarget {
                    name: "Обложка, открыть плеер"
                    radius: 6
                    onActivated: root.shellState.playerOpen = true
                }
            }
            Column {
                anchors.left: cover.right
                anchors.leftMargin: 12
                anchors.right: trackControls.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: root.track.isValid ? root.track.title : "Ничего не играет"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: ThemeProvider.text
                    font.pixelSize: 14
                    font.weight: 800
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: root.track.isValid ? root.track.artist : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: ThemeProvider.textMute
                    font.pixelSize: 12
                }
            }
            Row {
                id: trackControls
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                HoverIcon {
                    objectName: "barLike"
                    icon: root.liked ? "\ue87d" : "\ue87e"
                    tooltip: "Лайк"
                    name: "Нравится"
                    checkable: true
                    iconSize: 22
                    active: root.liked
                    onClicked: if (root.track.isValid) LikeService.toggle(root.track, LikeService.DesktopBar, root)
                }
                HoverIcon {
                    objectName: "barOpen"
                    icon: "\uf1ce"
                    tooltip: "Открыть плеер"
                    iconSize: 18
                    onClicked: root.shellState.playerOpen = true
                }
            }
        }

        // Transport and time.
        Column {
            x: 16 + content.unit * 3
            width: content.unit * 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                HoverIcon {
                    icon: "\ue043"
                    tooltip: "Перемешать (S)"
                    name: "Перемешать"
                    checkable: true
                    iconSize: 18
                    active: PlayerProvider.shuffle
                    onClicked: PlayerProvider.toggleShuffle()
                }
                HoverIcon {
                    icon: "\ue045"
                    tooltip: "Назад (Ctrl+←)"
                    name: "Предыдущий трек"
                    iconSize: 26
                    onClicked: PlayerProvider.prev()
                }
                Item {
                    width: 36 + 16
                    height: 36
                    PlayCircle { anchors.centerIn: parent; size: 36 }
                }
                HoverIcon {
                    icon: "\ue044"
                    tooltip: "Вперёд (Ctrl+→)"
                    name: "Следующий трек"
                    iconSize: 26
                    onClicked: PlayerProvider.next()
                }
                HoverIcon {
                    readonly property bool on: PlayerProvider.repeatMode !== PlayerProvider.RepeatMode.Off
                    icon: on ? "\ue9d6" : "\ue040"
                    tooltip: "Повтор (R)"
                    name: "Повтор"
                    checkable: true
                    iconSize: 18
                    active: on
                    onClicked: PlayerProvider.cycleRepeat()
                }
            }
            TabularText {
                objectName: "barTime"
                readonly property var notifier: PlayerProvider.positionNotifier
                anchors.horizontalCenter: parent.horizontalCenter
                // Reads the position only while shown (the bar is hidden under the player view and on phones).
                text: !visible ? "" : Format.duration(notifier.position) + "  /  " + Format.duration(notifier.duration)
                color: ThemeProvider.textMute
                font.pixelSize: 11
                font.family: "Inter"
            }
        }

        // Lyrics, queue, sound.
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            HoverIcon {
                objectName: "barLyrics"
                icon: "\uec0b"
                tooltip: root.shellState.showLyrics ? "Скрыть текст (L)" : "Показать текст (L)"
                name: "Текст песни"
                checkable: true
                iconSize: 20
                active: root.shellState.showLyrics
                onClicked: root.shellState.showLyrics = !root.shellState.showLyrics
            }
            HoverIcon {
                objectName: "barQueue"
                icon: "\ue03d"
                tooltip: "Очередь"
                checkable: true
                iconSize: 20
                active: root.shellState.queueOpen
                onClicked: root.shellState.queueOpen = !root.shellState.queueOpen
            }
            HoverIcon {
                icon: PlayerProvider.muted || PlayerProvider.volume === 0 ? "\ue04f" : "\ue050"
                tooltip: "Без звука (M)"
                name: "Без звука"
                checkable: true
                checked: PlayerProvider.muted
                iconSize: 20
                onClicked: PlayerProvider.toggleMute()
            }
            VolumeSlider {
                anchors.verticalCenter: parent.verticalCenter
                width: 110
            }
        }
    }
}
