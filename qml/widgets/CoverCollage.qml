import QtQuick
import Sonvira.Appearance

// Up to four covers in a 100-pixel square: one fills it, more share a two-by-two grid.
Item {
    id: root

    property var tracks: []

    implicitWidth: 100
    implicitHeight: 100

    TrackCover {
        visible: root.tracks.length < 2
        side: 100
        radius: ThemeProvider.r(16)
        track: root.tracks.length === 1 ? root.tracks[0] : null
    }

    Grid {
        visible: root.tracks.length >= 2
        columns: 2
        spacing: 3
        Repeater {
            model: 4
            delegate: TrackCover {
                required property int index
                side: (100 - 3) / 2
                radius: ThemeProvider.r(6)
                track: index < root.tracks.length ? root.tracks[index] : null
            }
        }
    }
}
