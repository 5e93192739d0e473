import QtQuick
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Library
import Sonvira.Playback
import Sonvira.Service

// The track row of the home list and the favourites: number, cover, title and artist, duration and
// the "more" icon, shaped by the row settings of the appearance, on the one row base (TrackRow). A
// tap, Enter or Space emits activated(index), which the view plays from its list; a long press, a
// right click or the "more" icon opens the track menu.
Item {
    id: root

    property var track
    property int index: 0
    property bool showNumber: false

    signal activated(int index)

    readonly property string trackId: track && track.id ? track.id : ""
    readonly property bool isCurrent: box.current
    readonly property bool isPlayingHere: box.playing

    readonly property real _density: [6, 10, 14][ThemeProvider.listDensity] ?? 10
    readonly property real _coverSide: ThemeProvider.showCovers ? Math.max(ThemeProvider.coverSize, 0) : 0
    readonly property real _coverRadius: ThemeProvider.coverShape === 1 ? _coverSide / 2
                                         : ThemeProvider.coverShape === 2 ? 0 : ThemeProvider.r(10)
    readonly property bool _hasCover: _coverSide > 0
    readonly property bool _numbered: (showNumber || ThemeProvider.showTrackNumber) && !isCurrent

    function _font(size) { return Math.round(size * ThemeProvider.fontSize) }
    // The window's one track menu, information dialog and snack bar (Main.qml's trackMenus()).
    function _menus() { return Window.window ? Window.window.trackMenus() : null }

    // The actions this row gives to the track menu.
    function toggleLike(liked) { LikeService.toggle(liked, LikeService.TrackMenu, root) }
    function addToQueue(queued) {
        PlayerProvider.addToQueue(queued)
        const menus = _menus()
        if (menus)
            menus.snack("«" + queued.title + "» добавлен в очередь", false)
    }
    function playNext(chosen) {
        PlayerProvider.playNext(chosen)
        const menus = _menus()
        if (menus)
            menus.snack("«" + chosen.title + "» сыграет следующим", false)
    }
    function openMenu() {
        const menus = _menus()
        if (menus)
            menus.open(root)
    }

    implicitHeight: box.height + _density

    // A failure that comes back after the row left shows nothing.
    Connections {
        target: LikeService
        // A row that a list was still building when its shell went away is finished in a context
        // that is gone: its target is never set, and Connections falls back to this row, which has no
        // such signal (as in TrackCover). That row is deleted unseen.
        ignoreUnknownSignals: true
        function onNotice(view, text) {
            const menus = view === root ? root._menus() : null
            if (menus)
                menus.snack(text, true)
        }
    }

    TrackRow {
        id: box
        x: 8
        y: root._density / 2
        width: root.width - 16
        height: Math.max(root._hasCover ? root._coverSide : 0, texts.implicitHeight, side.implicitHeight)
                + 2 * root._density
        index: root.index
        title: root.track ? root.track.title : ""
        artist: root.track ? root.track.artist : ""
        trackId: root.trackId
        hasMenu: true
        onActivated: index => root.activated(index)
        onMenuRequested: root.openMenu()
        radius: ThemeProvider.r(14)
        border.width: 1
        color: box.current ? ThemeProvider.alpha(ThemeProvider.accent, ThemeProvider.accentOpacity)
             : box.hovered ? ThemeProvider.alpha(ThemeProvider.text, 0.04) : "transparent"
        border.color: box.current ? ThemeProvider.alpha(ThemeProvider.accent, ThemeProvider.accentBorder ? 0.35 : 0.18)
                                  : "transparent"

        Behavior on color {
            enabled: ThemeProvider.animationsEnabled
            ColorAnimation { duration: 200 }
        }
        Behavior on border.color {
            enabled: ThemeProvider.animationsEnabled
            ColorAnimation { duration: 200 }
        }

        Text {
            id: number
            objectName: "trackNumber"
            textFormat: Text.PlainText
            visible: root._numbered
            x: 12
            width: visible ? 28 : 0
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            text: root.index + 1
            font.pixelSize: root._font(12)
            font.weight: 600
            color: ThemeProvider.textMute
        }

        TrackCover {
            id: cover
            objectName: "trackCover"
            visible: root._hasCover
            anchors.left: number.right
            anchors.verticalCenter: parent.verticalCenter
            size: root._coverSide
            radius: root._coverRadius
            iconSize: Math.round(0.42 * root._coverSide)
            fadeIn: true
            track: root.track

            // The current row's mark: an equaliser while its track plays, a play arrow when paused.
            Rectangle {
                anchors.fill: parent
                visible: root.isCurrent
                radius: parent.radius
                color: Qt.rgba(0, 0, 0, 0.45)
                Text {
                    objectName: "equaliser"
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    visible: root.isPlayingHere
                    text: "\ue01d"
                    font.family: "Material Icons"
                    font.pixelSize: Math.max(1, Math.round(0.42 * root._coverSide))
                    color: ThemeProvider.accent
                }
                Text {
                    objectName: "pausedMark"
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    visible: !root.isPlayingHere
                    text: "\ue037"
                    font.family: "Material Icons"
                    font.pixelSize: Math.max(1, Math.round(0.42 * root._coverSide))
                    color: ThemeProvider.accent
                }
            }
        }

        Column {
            id: texts
            anchors.left: root._hasCover ? cover.right : number.right
            anchors.leftMargin: root._hasCover ? 12 : 0
            anchors.right: side.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3

            Text {
                objectName: "trackTitle"
                textFormat: Text.PlainText
                width: parent.width
                text: root.track ? root.track.title : ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: root._font(14)
                font.weight: 700
                color: root.isCurrent ? ThemeProvider.accent : ThemeProvider.text
            }
            Text {
                objectName: "trackArtist"
                textFormat: Text.PlainText
                width: parent.width
                visible: ThemeProvider.showArtist
                text: root.track && root.track.artist !== "" ? root.track.artist : "Неизвестный"
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: root._font(12.5)
                color: ThemeProvider.textMute
            }
        }

        Row {
            id: side
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                visible: ThemeProvider.showDuration
                text: root.track ? root.track.displayDuration : ""
                font.pixelSize: root._font(12)
                color: ThemeProvider.textMute
            }
            Text {
                id: more
                objectName: "trackMore"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: "\ue5d4"
                Accessible.ignored: true
                font.family: "Material Icons"
                font.pixelSize: 18
                color: ThemeProvider.textMute

                // Above the row's own area, a little larger than the icon.
                MouseArea {
                    anchors.centerIn: parent
                    width: parent.width + 16
                    height: parent.height + 16
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.openMenu()
                }
                PressTarget {
                    name: "Действия с треком"
                    radius: 4
                    onActivated: root.openMenu()
                }
            }
        }
    }
}
