import QtQuick
import QtQuick.Controls
import Sonvira.Appearance

// The track information dialog: the cover and "О треке", the track's details, and a close button.
Popup {
    id: root

    property var track

    function openFor(t) {
        track = t
        open()
    }

    // The label column is 100 wide, or as wide as the longest label at this font, so no label
    // breaks inside a word.
    readonly property real labelWidth: Math.max(100, Math.ceil(longestLabel.width) + 8)

    TextMetrics {
        id: longestLabel
        font.pixelSize: 13
        text: "Прослушиваний"
    }

    component InfoRow: Row {
        property string label
        property string value

        objectName: "infoRow"
        topPadding: 6
        bottomPadding: 6
        Text {
            width: root.labelWidth
            text: parent.label
            font.pixelSize: 13
            color: ThemeProvider.textMute
        }
        Text {
            objectName: "infoValue"
            width: parent.width - root.labelWidth
            text: parent.value
            font.pixelSize: 13
            font.weight: 600
            color: ThemeProvider.text
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    objectName: "trackInfoDialog"
    parent: Overlay.overlay
    modal: true
    dim: true
    width: parent ? Math.min(parent.width - 80, 420) : 320
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 24

    Overlay.modal: Rectangle { color: "#8a000000" }

    background: Rectangle {
        color: ThemeProvider.surface
        border.width: 1
        border.color: ThemeProvider.border
        radius: ThemeProvider.r(20)
    }

    contentItem: Column {
        Accessible.role: Accessible.Dialog
        Accessible.name: "О треке"
        Row {
            spacing: 14
            TrackCover {
                size: 56
                radius: ThemeProvider.r(10)
                iconSize: 24
                track: root.track
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "О треке"
                font.pixelSize: 17
                font.weight: 800
                color: ThemeProvider.text
            }
        }
        Item { width: 1; height: 16 }
        InfoRow {
            width: parent.width
            label: "Название"
            value: root.track ? root.track.title : ""
        }
        InfoRow {
            width: parent.width
            label: "Исполнитель"
            value: root.track && root.track.artist !== "" ? root.track.artist : "—"
        }
        InfoRow {
            width: parent.width
            label: "Источник"
            value: root.track ? root.track.source : ""
        }
        InfoRow {
            width: parent.width
            label: "Длительность"
            value: root.track ? root.track.displayDuration : ""
        }
        Loader {
            width: parent.width
            // Only a track with a play count (0 counts) has this row.
            active: root.track !== undefined && root.track !== null && root.track.plays >= 0
            sourceComponent: InfoRow {
                label: "Прослушиваний"
                value: String(root.track.plays)
            }
        }
        Item { width: 1; height: 16 }
        Rectangle {
            objectName: "infoClose"
            width: parent.width
            height: closeLabel.implicitHeight + 26
            radius: ThemeProvider.r(12)
            color: ThemeProvider.surface2
            Text {
                id: closeLabel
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
    }
}
