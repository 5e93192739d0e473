import QtQuick
import Sonvira.Playback

// The base of every track row: what a row is, whatever it looks like. A tap, and Enter, Space or a
// screen reader's press on its PressTarget, all emit activated(index) through one path, so the
// keyboard plays what the pointer plays; the view decides what that does (its list's play(row)).
// With `hasMenu`, a right click or a long press emits menuRequested(). Screen readers hear the row
// as "title — artist". `current` marks the row of the track the player has (by id, unless the view
// knows better, as the queue does by position) and `playing` that it plays; rows that are not
// current never read the player's playing state. The look is the view's: the children laid on it.
Rectangle {
    id: root

    property int index: -1
    property string title
    property string artist
    property string trackId
    property bool hasMenu: false
    property bool current: trackId !== "" && PlayerProvider.currentId === trackId
    readonly property bool playing: current && PlayerProvider.playing
    readonly property bool hovered: mouse.containsMouse
    // Said after the name while set, as a queue row says where it was moved.
    property string spokenNote
    readonly property string spokenName: title + " — " + (artist !== "" ? artist : "Неизвестный")
                                         + (spokenNote !== "" ? ", " + spokenNote : "")

    signal activated(int index)
    signal menuRequested()

    color: "transparent"

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: root.hasMenu ? Qt.LeftButton | Qt.RightButton : Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                root.menuRequested()
            else
                root.activated(root.index)
        }
        // Without a menu, a long press is a tap like any other.
        onPressAndHold: mouse => {
            if (root.hasMenu)
                root.menuRequested()
            else
                mouse.accepted = false
        }
    }
    PressTarget {
        objectName: "trackRowTarget"
        role: Accessible.ListItem
        name: root.spokenName
        radius: root.radius
        onActivated: root.activated(root.index)
    }
}
