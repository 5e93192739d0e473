import QtQuick
import Sonvira.Appearance

// Up to four covers in a 100-pixel square: one fills it, more share a two-by-two grid, the cells
// without a cover showing the note.
Item {
    id: root

    // The covers' rows, each with its track (HomeModel's collage); none: the note alone.
    property var covers: null
    readonly property int count: covers ? covers.count : 0

    implicitWidth: 100
    implicitHeight: 100

    TrackCover {
        visible: root.count === 0
        side: 100
        radius: ThemeProvider.r(16)
        track: null
    }

    Repeater {
        model: root.count === 1 ? root.covers : null
        delegate: Item {
            id: single
            required property var track
            width: 100
            height: 100
            TrackCover {
                side: single.width
                radius: ThemeProvider.r(16)
                track: single.track
            }
        }
    }

    Grid {
        visible: root.count >= 2
        columns: 2
        spacing: 3
        Repeater {
            model: root.count >= 2 ? root.covers : null
            delegate: Item {
                id: cell
                required property var track
                width: (100 - 3) / 2
                height: width
                TrackCover {
                    side: cell.width
                    radius: ThemeProvider.r(6)
                    track: cell.track
                }
            }
        }
        Repeater {
            model: root.count >= 2 ? 4 - root.count : 0
            delegate: TrackCover {
                side: (100 - 3) / 2
                radius: ThemeProvider.r(6)
            }
        }
    }
}
