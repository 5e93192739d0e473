import QtQuick
import QtQuick.Controls
import Sonvira.Appearance

// The track's information: title, artist, source, length and, when it has one (0 counts), its play
// count, with a close button. Two looks: the rows' dialog, outlined, with the cover beside its heading
// and a close button across its foot; and the full player's (`inPlayer`), plainer, the length before
// the source, a missing artist named "Неизвестный" and its close a word in the accent colour.
DialogShell {
    id: root

    property var track
    property bool inPlayer: false

    function openFor(t) {
        track = t
        open()
    }

    // One [label, value] pair per line.
    readonly property var lines: {
        if (!track)
            return []
        const source = ["Источник", track.source]
        const length = ["Длительность", track.displayDuration]
        const artist = track.artist !== "" ? track.artist : inPlayer ? "Неизвестный" : "—"
        const shown = [["Название", track.title], ["Исполнитель", artist]]
            .concat(inPlayer ? [length, source] : [source, length])
        return track.plays >= 0 ? shown.concat([["Прослушиваний", String(track.plays)]]) : shown
    }
    readonly property int labelSize: inPlayer ? 12 : 13
    // The label column is 100 wide, or as wide as the longest label at its size, so no label breaks
    // inside a word.
    readonly property real labelWidth: Math.max(100, Math.ceil(longestLabel.width) + 8)

    objectName: inPlayer ? "playerTrackInfo" : "trackInfoDialog"
    title: "О треке"
    maxWidth: inPlayer ? 400 : 420
    sideMargin: inPlayer ? 48 : 80
    cornerRadius: ThemeProvider.r(20)
    outlined: !inPlayer
    shade: "#8a000000"
    // Takes the keys while open, so Escape closes it.
    focus: true

    TextMetrics {
        id: longestLabel
        font.pixelSize: root.labelSize
        text: "Прослушиваний"
    }

    Column {
        width: parent.width

        Row {
            spacing: 14
            TrackCover {
                visible: !root.inPlayer
                size: 56
                radius: ThemeProvider.r(10)
                iconSize: 24
                track: root.inPlayer ? null : root.track
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: "О треке"
                font.pixelSize: root.inPlayer ? 16 : 17
                font.weight: root.inPlayer ? 900 : 800
                color: ThemeProvider.text
            }
        }
        Item { width: 1; height: root.inPlayer ? 14 : 16 }
        Repeater {
            model: root.lines
            delegate: Row {
                required property var modelData
                objectName: "infoRow"
                width: parent.width
                topPadding: root.inPlayer ? 4 : 6
                bottomPadding: topPadding
                Text {
                    textFormat: Text.PlainText
                    width: root.labelWidth
                    text: parent.modelData[0]
                    font.pixelSize: root.labelSize
                    color: ThemeProvider.textMute
                }
                Text {
                    objectName: "infoValue"
                    width: parent.width - root.labelWidth
                    text: parent.modelData[1]
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: 600
                    color: ThemeProvider.text
                    wrapMode: Text.Wrap
                    maximumLineCount: root.inPlayer ? undefined : 2
                    elide: Text.ElideRight
                }
            }
        }
        Item { width: 1; height: root.inPlayer ? 12 : 16 }

        Rectangle {
            objectName: "infoClose"
            visible: !root.inPlayer
            width: parent.width
            height: closeLabel.implicitHeight + 26
            radius: ThemeProvider.r(12)
            color: ThemeProvider.surface2
            Text {
                id: closeLabel
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: "Закрыть"
                font.pixelSize: 14
                font.weight: 700
                color: ThemeProvider.textDim
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.close()
            }
            PressTarget {
                name: "Закрыть"
                radius: parent.radius
                onActivated: root.close()
            }
        }
        Text {
            objectName: "playerTrackInfoClose"
            textFormat: Text.PlainText
            visible: root.inPlayer
            anchors.right: parent.right
            text: "Закрыть"
            padding: 8
            font.pixelSize: 14
            font.weight: 700
            color: ThemeProvider.accent
            MouseArea { anchors.fill: parent; onClicked: root.close() }
            PressTarget {
                name: "Закрыть"
                onActivated: root.close()
            }
        }
    }
}
