import QtQuick
import "../widgets"
import Sonvira.Appearance
import Sonvira.Playback

// One queued track on the row base: a drag handle, cover, title and artist; the current one in the
// accent colour with an equaliser while playing, a pause sign otherwise. While hovered or focused it
// shows its remove button; Delete removes it and Alt+↑ / Alt+↓ move it, as the handle's drag does.
TrackRow {
    id: row

    required index
    required property var track
    required title
    required artist
    required current
    // The panel's drag moves this row: the handle reports where the pointer is, in the row.
    signal removeRequested()
    signal moveRequested(int to)
    signal dragMoved(real y)
    signal dragEnded()

    readonly property bool showsControls: row.hovered || removeButton.hovered || handleArea.containsMouse
                                          || row.activeFocusInside
    readonly property bool activeFocusInside: {
        for (let item = Window.activeFocusItem; item; item = item.parent) {
            if (item === row)
                return true
        }
        return false
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Delete && event.modifiers === Qt.NoModifier) {
            row.removeRequested()
        } else if ((event.key === Qt.Key_Up || event.key === Qt.Key_Down) && event.modifiers === Qt.AltModifier) {
            row.moveRequested(row.index + (event.key === Qt.Key_Up ? -1 : 1))
        } else {
            return
        }
        event.accepted = true
    }

    height: 56
    radius: ThemeProvider.r(8)
    color: row.hovered ? ThemeProvider.surface2
                       : ThemeProvider.alpha(ThemeProvider.surface2, 0)

    Text {
        id: handle
        objectName: "queueDragHandle"
        textFormat: Text.PlainText
        x: 2
        width: 18
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        Accessible.ignored: true
        text: "\ue945"
        font.family: "Material Icons"
        font.pixelSize: 18
        color: ThemeProvider.textDim
        opacity: row.showsControls || handleArea.pressed ? 1 : 0
        MouseArea {
            id: handleArea
            anchors.fill: parent
            anchors.margins: -4
            hoverEnabled: true
            cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
            preventStealing: true
            onPositionChanged: mouse => {
                if (pressed)
                    row.dragMoved(mapToItem(row, mouse.x, mouse.y).y)
            }
            onReleased: row.dragEnded()
            onCanceled: row.dragEnded()
        }
        PressTarget {
            name: "Переместить выше"
            radius: 4
            onActivated: row.moveRequested(row.index - 1)
        }
    }
    TrackCover {
        id: cover
        x: 22
        anchors.verticalCenter: parent.verticalCenter
        track: row.track
        side: 40
        radius: 6
    }
    Column {
        anchors.left: cover.right
        anchors.leftMargin: 10
        anchors.right: removeButton.visible ? removeButton.left : mark.visible ? mark.left : parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: row.title
            elide: Text.ElideRight
            maximumLineCount: 1
            color: row.current ? ThemeProvider.accent : ThemeProvider.text
            font.pixelSize: 13
            font.weight: 700
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: row.artist
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ThemeProvider.textMute
            font.pixelSize: 12
        }
    }
    Text {
        id: mark
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        visible: row.current && !removeButton.visible
        Accessible.ignored: true
        text: row.playing ? "\ue01d" : "\ue034"
        font.family: "Material Icons"
        font.pixelSize: 16
        color: ThemeProvider.accent
    }
    HoverIcon {
        id: removeButton
        objectName: "queueRemove"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        visible: row.showsControls
        icon: "\ue5cd"
        tooltip: "Убрать из очереди (Delete)"
        name: "Убрать из очереди"
        iconSize: 18
        boxSize: 32
        onClicked: row.removeRequested()
    }
}
