import QtQuick
import "../widgets"
import Sonvira.Appearance
import Sonvira.Playback

// The phone's full player: a row with the chevron that closes it, the current track's large cover,
// its title and artist. Dragging the cover down moves the player down with the finger; the shell
// decides on release whether it closes or settles back.
Item {
    id: root

    signal close()
    signal drag(real delta)
    signal dragEnd(real velocity)

    readonly property var track: PlayerProvider.current
    // A finger is on the cover; the shell keeps the gesture alive while the player moves.
    readonly property bool dragging: coverDrag.pressed

    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        height: 48

        IconButton {
            objectName: "playerClose"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            icon: "\ue313"
            size: 30
            color: ThemeProvider.text
            onClicked: root.close()
        }
    }

    Column {
        anchors.top: header.bottom
        anchors.topMargin: 24
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 24

        TrackCover {
            id: cover
            objectName: "playerCover"
            anchors.horizontalCenter: parent.horizontalCenter
            side: Math.max(120, Math.min(560, root.width - 40, root.height - header.height - 220))
            radius: ThemeProvider.r(20)
            track: root.track

            // Only a downward drag moves the player; there is nothing above the cover to scroll to.
            VerticalDragArea {
                id: coverDrag
                anchors.fill: parent
                onDragged: delta => { if (delta > 0) root.drag(delta) }
                onDragEnded: velocity => root.dragEnd(velocity)
            }
        }

        Column {
            width: parent.width
            spacing: 6
            Text {
                width: parent.width
                text: root.track.title
                elide: Text.ElideRight
                maximumLineCount: 1
                color: ThemeProvider.text
                font.pixelSize: 22
                font.weight: 800
            }
            Text {
                width: parent.width
                visible: text.length > 0
                text: root.track.artist
                elide: Text.ElideRight
                maximumLineCount: 1
                color: ThemeProvider.textMute
                font.pixelSize: 15
            }
        }
    }
}
