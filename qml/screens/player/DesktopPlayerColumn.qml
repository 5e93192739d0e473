import QtQuick
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Library
import Sonvira.Playback
import Sonvira.Service
import Sonvira.Ui

// The desktop player view's track column: cover, title and artist, progress with times, the
// transport and the secondary row (like, clip search, share, mute, volume), centred and scrolling
// when it does not fit.
Flickable {
    id: root

    readonly property var track: PlayerProvider.current
    readonly property real side: PlayerGeometry.desktopCoverSide(height, width)
    readonly property real contentW: Math.min(width, 520)
    signal shareCopied()

    LikeStatus { id: like; likes: Likes; trackId: PlayerProvider.currentId }
    ShareCopy { id: share; api: ApiService; onCopied: root.shareCopied() }

    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight)
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Column {
        id: column
        width: root.contentW
        x: (root.width - width) / 2
        y: Math.max(0, (root.height - implicitHeight) / 2)

        TrackCover {
            anchors.horizontalCenter: parent.horizontalCenter
            track: root.track.isValid ? root.track : null
            side: root.side
            radius: ThemeProvider.r(12)
            iconSize: 64
            // Painted once per size: black at 0.7, 18 px down, blur 40.
            SoftGlow {
                z: -1
                anchors.centerIn: parent
                anchors.verticalCenterOffset: 18
                width: root.side + blur * 4
                height: root.side + blur * 4
                shapeWidth: root.side
                shapeHeight: root.side
                cornerRadius: ThemeProvider.r(12)
                blur: 40
                color: Qt.rgba(0, 0, 0, 0.7)
            }
        }
        Item { width: 1; height: 22 }
        Text {
            objectName: "desktopTitle"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.track.isValid ? root.track.title : "Ничего не играет"
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ThemeProvider.text
            font.pixelSize: 24
            font.weight: 900
            font.letterSpacing: -0.5
        }
        Item { width: 1; height: 4 }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.track.isValid ? root.track.artist : ""
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ThemeProvider.textDim
            font.pixelSize: 15
        }
        Item { width: 1; height: 18 }
        SeekBar {
            width: parent.width
            hitHeight: 16
            thickness: 4
        }
        Item { width: 1; height: 2 }
        Item {
            width: parent.width
            height: posText.implicitHeight
            Text {
                id: posText
                textFormat: Text.PlainText
                // Reads the position only while shown: the view stays built under the home page.
                text: !visible ? "" : Format.duration(PlayerProvider.positionNotifier.position)
                color: ThemeProvider.textMute
                font.pixelSize: 12
            }
            Text {
                textFormat: Text.PlainText
                anchors.right: parent.right
                text: Format.duration(PlayerProvider.positionNotifier.duration)
                color: ThemeProvider.textMute
                font.pixelSize: 12
            }
        }
        Item { width: 1; height: 10 }
        Item {
            width: parent.width
            height: transport.height * transport.scale
            Row {
                id: transport
                anchors.horizontalCenter: parent.horizontalCenter
                scale: Math.min(1, parent.width / implicitWidth)
                spacing: 0
                HoverIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "\ue043"; iconSize: 20; boxSize: 44
                    tooltip: "Перемешать (S)"
                    name: "Перемешать"
                    checkable: true
                    active: PlayerProvider.shuffle
                    onClicked: PlayerProvider.toggleShuffle()
                }
                HoverIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "\ue045"; iconSize: 36; boxSize: 52
                    tooltip: "Назад (Ctrl+←)"
                    name: "Предыдущий трек"
                    onClicked: PlayerProvider.prev()
                }
                Item {
                    width: 66 + 24
                    height: 66
                    PlayCircle { anchors.centerIn: parent; size: 66 }
                }
                HoverIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "\ue044"; iconSize: 36; boxSize: 52
                    tooltip: "Вперёд (Ctrl+→)"
                    name: "Следующий трек"
                    onClicked: PlayerProvider.next()
                }
                HoverIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: PlayerProvider.repeatMode === 2 ? "\ue041" : "\ue040"
                    iconSize: 20; boxSize: 44
                    tooltip: "Повтор (R)"
                    name: PlayerProvider.repeatMode === 2 ? "Повтор трека" : "Повтор"
                    checkable: true
                    active: PlayerProvider.repeatMode !== 0
                    onClicked: PlayerProvider.cycleRepeat()
                }
            }
        }
        Item { width: 1; height: 12 }
        // Laid out 520 wide and scaled down to fit.
        Item {
            width: parent.width
            height: 36 * secondary.scale
            Item {
                id: secondary
                width: 520
                height: 36
                scale: Math.min(1, parent.width / 520)
                transformOrigin: Item.TopLeft
                Row {
                    HoverIcon {
                        objectName: "desktopLike"
                        icon: like.liked ? "\ue87d" : "\ue87e"; iconSize: 22; boxSize: 36
                        tooltip: "Лайк"
                        name: "Нравится"
                        checkable: true
                        active: like.liked
                        onClicked: if (root.track.isValid) LikeService.toggle(root.track, LikeService.DesktopPlayer, root)
                    }
                    HoverIcon {
                        objectName: "desktopClip"
                        icon: "\ue63a"; iconSize: 22; boxSize: 36
                        tooltip: "Клип на YouTube"
                        onClicked: if (root.track.isValid) Qt.openUrlExternally(ServiceAddresses.clipSearchUrl(root.track))
                    }
                    HoverIcon {
                        objectName: "desktopShare"
                        icon: "\ue80d"; iconSize: 20; boxSize: 36
                        tooltip: "Поделиться"
                        onClicked: if (root.track.isValid) share.copy(root.track)
                    }
                }
                Row {
                    anchors.right: parent.right
                    HoverIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: PlayerProvider.muted || PlayerProvider.volume === 0 ? "\ue04f" : "\ue050"
                        iconSize: 20; boxSize: 36
                        tooltip: "Без звука (M)"
                        name: "Без звука"
                        checkable: true
                        checked: PlayerProvider.muted
                        onClicked: PlayerProvider.toggleMute()
                    }
                    VolumeSlider {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 140
                    }
                }
            }
        }
    }
}
