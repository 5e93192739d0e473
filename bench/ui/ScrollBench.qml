import QtQuick
import "qrc:/Sonvira/widgets"

// The list the scrolling benchmark drives: either the app's track rows or a one-text baseline row.
ListView {
    id: view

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
            required property var model
            width: ListView.view.width
            index: model.index
            track: view.tracks[model.index]
            list: view.tracks
        }
    }
    Component {
        id: plain
        Text {
            required property int index
            width: ListView.view.width
            height: 64
            verticalAlignment: Text.AlignVCenter
            text: view.tracks[index].title
        }
    }

    NumberAnimation {
        id: scroll
        target: view
        property: "contentY"
        from: 0
    }
}
