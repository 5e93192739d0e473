import QtQuick
import "../../widgets"
import "../lyrics"
import Sonvira.Appearance
import Sonvira.Library
import Sonvira.Playback
import Sonvira.Service
import Sonvira.Ui

// The phone's full player. Under the header a page scrolls: its first section fills the height under
// the header (cover or queue, title and like, progress, transport, the action chips) and the lyrics
// card follows below. Dragging the cover scrolls the page first; only at its top does the player
// follow the finger down, and the shell decides on release whether it closes or settles back.
Item {
    id: root

    signal close()
    signal drag(real delta)
    signal dragEnd(real velocity)

    readonly property var track: PlayerProvider.current
    // A finger is on the cover; the shell keeps the gesture alive while the player moves.
    readonly property bool dragging: coverDrag.pressed
    property bool showLyrics: false
    property bool showQueue: false

    // What the options sheet's like and adding to the queue do here.
    function toggleLike(liked) { LikeService.toggle(liked, LikeService.OptionsSheet, root) }
    function addToQueue(queued) {
        PlayerProvider.addToQueue(queued)
        snack.show("Добавлено в очередь", false)
    }
    function playNext(chosen) {
        PlayerProvider.playNext(chosen)
        snack.show("Сыграет следующим", false)
    }

    LyricsModel {
        id: lyricsModel
        objectName: "playerLyrics"
        player: PlayerProvider
        api: ApiService
        downloads: DownloadsProvider
        // The preview card and the full lyrics show only while the player is open, and never in the
        // desktop layout, whose player view asks for its own.
        shown: root.visible
    }
    // The options sheet's like asks for this screen, so its failure notice shows after the sheet closed.
    Connections {
        target: LikeService
        function onNotice(view, text) {
            if (view === root)
                snack.show(text, true)
        }
    }

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: !root.track.isValid
        text: "Ничего не играет"
        color: ThemeProvider.textMute
        font.pixelSize: 15
    }

    Rectangle {
        id: page
        anchors.fill: parent
        visible: root.track.isValid && !root.showLyrics
        color: ThemeProvider.bg

        PlayerHeader {
            id: header
            objectName: "playerHeader"
            width: parent.width
            z: 1
            onCloseRequested: root.close()
            onOptionsRequested: options.openFor(root.track, root)
        }

        Flickable {
            id: scroller
            objectName: "playerPage"
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            contentWidth: width
            contentHeight: section.height + card.height + 32
            boundsBehavior: Flickable.DragAndOvershootBounds

            function scrollBy(delta) {
                contentY = Math.max(0, Math.min(contentHeight - height, contentY - delta))
            }

            Column {
                id: section
                width: scroller.width
                height: scroller.height

                Item {
                    id: coverArea
                    width: parent.width
                    height: section.height - meta.height - progress.height - controls.height
                            - actions.height - 12
                    readonly property real side: PlayerGeometry.phoneCoverSide(width, height)

                    // Painted once per size: black at 0.5, 10 px down, blur 24.
                    SoftGlow {
                        visible: !root.showQueue
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: 10
                        width: coverArea.side + blur * 4
                        height: coverArea.side + blur * 4
                        shapeWidth: coverArea.side
                        shapeHeight: coverArea.side
                        cornerRadius: ThemeProvider.r(20)
                        blur: 24
                        color: Qt.rgba(0, 0, 0, 0.5)
                    }
                    TrackCover {
                        id: cover
                        objectName: "playerCover"
                        visible: !root.showQueue
                        anchors.centerIn: parent
                        side: coverArea.side
                        radius: ThemeProvider.r(20)
                        iconSize: 80
                        fadeIn: true
                        track: root.track

                        VerticalDragArea {
                            id: coverDrag
                            anchors.fill: parent
                            preventStealing: true
                            onDragged: delta => {
                                if (scroller.contentY <= 0 && delta > 0)
                                    root.drag(delta)
                                else
                                    scroller.scrollBy(delta)
                            }
                            onDragEnded: velocity => { if (scroller.contentY <= 0) root.dragEnd(velocity) }
                        }
                    }
                    Rectangle {
                        visible: root.showQueue
                        anchors.centerIn: parent
                        width: coverArea.side
                        height: coverArea.side
                        radius: ThemeProvider.r(20)
                        color: ThemeProvider.alpha(ThemeProvider.surface, 0.25)
                        border.width: 1
                        border.color: ThemeProvider.alpha(ThemeProvider.text, 0.35)
                        clip: true
                        Loader {
                            anchors.fill: parent
                            anchors.margins: 1
                            active: root.showQueue
                            sourceComponent: PlayerQueueView {}
                        }
                    }
                }
                PlayerTrackMeta { id: meta; width: parent.width; track: root.track }
                PlayerProgress { id: progress; width: parent.width }
                PlayerControls { id: controls; width: parent.width }
                PlayerActions {
                    id: actions
                    width: parent.width
                    queueShown: root.showQueue
                    onQueueToggled: root.showQueue = !root.showQueue
                }
            }

            LyricsPreviewCard {
                id: card
                objectName: "lyricsPreview"
                x: 16
                y: section.height
                width: parent.width - 32
                lyrics: lyricsModel
                onOpenRequested: root.showLyrics = true
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: root.showLyrics && root.track.isValid
        sourceComponent: FullLyricsView {
            lyrics: lyricsModel
            track: root.track
            onCloseRequested: root.showLyrics = false
        }
    }

    TrackActionsSheet {
        id: options
        inPlayer: true
        onInfoRequested: track => info.openFor(track)
    }
    TrackInfoDialog { id: info; inPlayer: true }
    SnackBar { id: snack }
}
