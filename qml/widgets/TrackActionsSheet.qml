import QtQuick
import QtQuick.Controls
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Library
import Sonvira.Playback
import Sonvira.Service

// The actions for one track, a modal bottom sheet: like, add to the queue, download, share and the
// track's information, each a TrackMenuEntry with its PressTarget. The opener gives the track and
// what its like and its adding to the queue do (`opener.toggleLike(track)`,
// `opener.addToQueue(track)`): a row shows their failure and its notice while it is on the screen,
// the sheet's own fallbacks act once it left. Whether the track is liked or downloaded is read once
// when it opens. Every entry closes the sheet, then acts. Two looks: the rows' track menu, which
// slides up under a hairline, and the full player's options (`inPlayer`), an outlined panel with the
// track's cover and "О треке". On the desktop the rows' track menu is a dialog in the middle of the
// window, outlined all round.
Popup {
    id: root

    property bool inPlayer: false
    property var track
    property bool liked: false
    property bool downloaded: false
    // Null once the sheet has closed.
    property var opener: null

    signal infoRequested(var track)

    function openFor(shown, by) {
        track = shown
        opener = by
        liked = Likes.contains(shown.id)
        downloaded = DownloadsProvider.isDownloaded(shown.id)
        open()
    }
    // For a like chosen after the row has left the screen: it has nowhere to show a failure.
    function toggleLike(shown) {
        LikeService.toggle(shown, inPlayer ? LikeService.OptionsSheet : LikeService.TrackMenu, null)
    }

    function _run(action) {
        const by = opener
        const shown = track
        close()
        action(by, shown)
    }
    // How far the sheet is up (0 to 1); its panel slides by this while y stays at the bottom edge.
    property real _shown: 1
    readonly property color _iconColor: inPlayer ? ThemeProvider.textDim : ThemeProvider.text
    readonly property string _prefix: inPlayer ? "option" : "menu"
    readonly property bool _centred: !inPlayer && parent !== null && parent.width > 700

    objectName: inPlayer ? "playerOptions" : "trackMenu"
    parent: Overlay.overlay
    modal: true
    dim: true
    // Takes the keys while open, so Escape closes it like a tap outside.
    focus: true
    width: !parent ? 390 : _centred ? Math.min(parent.width - 48, 520) : Math.min(parent.width, 640)
    x: parent ? (parent.width - width) / 2 : 0
    y: !parent ? 0 : _centred ? (parent.height - height) / 2 : parent.height - height
    leftPadding: 16
    rightPadding: 16
    topPadding: 20
    bottomPadding: 32

    Overlay.modal: Rectangle { color: "#8a000000" }

    enter: Transition {
        enabled: !root.inPlayer && !root._centred && ThemeProvider.animationsEnabled
        NumberAnimation { property: "_shown"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        enabled: !root.inPlayer && !root._centred && ThemeProvider.animationsEnabled
        NumberAnimation { property: "_shown"; from: 1; to: 0; duration: 200; easing.type: Easing.InCubic }
    }
    onAboutToShow: if (inPlayer || _centred || !ThemeProvider.animationsEnabled) _shown = 1
    onClosed: opener = null

    // Corners rounded with a fixed 24, the bottom ones square along the window's edge: the track menu
    // with a hairline along its top, the player's options and the centred menu outlined.
    background: Item {
        readonly property bool outlined: root.inPlayer || root._centred
        clip: true
        transform: Translate { y: (1 - root._shown) * root.height }
        Rectangle {
            visible: !parent.outlined
            width: parent.width
            height: parent.height + 24
            radius: 24
            color: ThemeProvider.border
        }
        Rectangle {
            y: parent.outlined ? 0 : 0.5
            width: parent.width
            height: parent.height + (root._centred ? 0 : 24)
            radius: 24
            color: ThemeProvider.surface
            border.width: parent.outlined ? 1 : 0
            border.color: ThemeProvider.border
        }
    }

    contentItem: Column {
        Accessible.role: root.inPlayer ? Accessible.Dialog : Accessible.PopupMenu
        Accessible.name: "Действия с треком"
        transform: Translate { y: (1 - root._shown) * root.height }

        // Kept in the layout when centred, so the sheet is the same height in both places.
        Rectangle {
            opacity: root._centred ? 0 : 1
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 4
            radius: 2
            color: ThemeProvider.border
        }
        Item { width: 1; height: root.inPlayer ? 20 : 16 }
        Row {
            width: root.availableWidth
            spacing: 12
            Rectangle {
                visible: !root.inPlayer
                width: 46
                height: 46
                radius: ThemeProvider.r(10)
                color: ThemeProvider.surface2
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: "\ue405"
                    font.family: "Material Icons"
                    font.pixelSize: 22
                    color: ThemeProvider.textMute
                }
            }
            TrackCover {
                visible: root.inPlayer
                size: 46
                radius: ThemeProvider.r(10)
                iconSize: 22
                track: root.inPlayer ? root.track : null
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 46 - 12
                spacing: root.inPlayer ? 0 : 2
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: root.track ? root.track.title : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 14
                    font.weight: 700
                    color: ThemeProvider.text
                }
                Text {
                    objectName: root._prefix + "Artist"
                    textFormat: Text.PlainText
                    width: parent.width
                    text: !root.track ? "" : root.track.artist !== "" || root.inPlayer ? root.track.artist : "Неизвестный"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13
                    color: ThemeProvider.textMute
                }
            }
        }
        Item { width: 1; height: root.inPlayer ? 16 : 14 }
        Rectangle {
            width: root.availableWidth
            height: 1
            color: ThemeProvider.border
        }
        Item { width: 1; height: 8 }

        TrackMenuEntry {
            objectName: root._prefix + "Like"
            width: root.availableWidth
            icon: root.liked ? "\ue87d" : "\ue87e"
            label: root.liked ? "Убрать из избранного" : "В избранное"
            color: root.liked ? ThemeProvider.accent : ThemeProvider.text
            iconColor: root.liked ? ThemeProvider.accent : root._iconColor
            onTapped: root._run((by, shown) => (by ?? root).toggleLike(shown))
        }
        TrackMenuEntry {
            objectName: root._prefix + "Queue"
            width: root.availableWidth
            icon: "\ue03b"
            label: "Добавить в очередь"
            color: ThemeProvider.text
            iconColor: root._iconColor
            onTapped: root._run((by, shown) => by ? by.addToQueue(shown) : PlayerProvider.addToQueue(shown))
        }
        TrackMenuEntry {
            objectName: root._prefix + "PlayNext"
            width: root.availableWidth
            icon: "\ue066"
            label: "Играть следующим"
            color: ThemeProvider.text
            iconColor: root._iconColor
            onTapped: root._run((by, shown) => by ? by.playNext(shown) : PlayerProvider.playNext(shown))
        }
        TrackMenuEntry {
            objectName: root._prefix + "Download"
            width: root.availableWidth
            icon: "\ue2c4"
            label: root.downloaded ? "Уже скачано" : "Скачать"
            color: ThemeProvider.text
            iconColor: root._iconColor
            onTapped: root._run((by, shown) => DownloadsProvider.startDownload(shown, ApiService))
        }
        TrackMenuEntry {
            objectName: root._prefix + "Share"
            width: root.availableWidth
            icon: "\ue80d"
            label: "Поделиться"
            color: ThemeProvider.text
            iconColor: root._iconColor
            onTapped: root._run((by, shown) => ApiService.startShareTrack(shown))
        }
        TrackMenuEntry {
            objectName: root._prefix + "Info"
            width: root.availableWidth
            icon: root.inPlayer ? "\ue88e" : "\ue88f"
            label: root.inPlayer ? "О треке" : "Информация о треке"
            color: ThemeProvider.text
            iconColor: root._iconColor
            onTapped: root._run((by, shown) => root.infoRequested(shown))
        }
    }
}
