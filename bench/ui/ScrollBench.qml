import QtQuick
import "qrc:/Sonvira/widgets"

// The list the scrolling benchmark drives: either the app's track rows or a one-text baseline row.
ListView {
    id: list

    required property var tracks
    required property bool tiles

    function scrollThrough(ms) {
        scroll.duration = ms
        scroll.to = Math.max(0, contentHeight - height)
        scroll.restart()
    }

    clip: true
    model: tracks.length
    delegate: tiles ? tile : plain

    Component {
        id: tile
        TrackTile {
            required property int index
            width: ListView.view.width
            track: list.tracks[index]
            title: list.tracks[index].title
            artist: list.tracks[index].artist
        }
    }
    Component {
        id: plain
        Text {
            required property int index
            width: ListView.view.width
            height: 64
            verticalAlignment: Text.AlignVCenter
            text: list.tracks[index].title
        }
    }

    NumberAnimation {
        id: scroll
        target: list
        property: "contentY"
        from: 0
    }
}
