import QtQuick
import QtQuick.Controls
import "../widgets"
import Sonvira.Appearance

// "О треке" of the full player's options: the track's title, artist, length, source and, when it
// has one, its play count, with a close button.
Popup {
    id: root

    property var track

    function openFor(t) {
        track = t
        open()
    }

    // The label column is 100 wide, or as wide as the longest label, so no label runs into its value.
    readonly property real labelWidth: Math.max(100, Math.ceil(longestLabel.width) + 8)

    TextMetrics {
        id: longestLabel
        font.pixelSize: 12
        text: "Прослушиваний"
    }

    component InfoRow: Row {
        property string label
        property string value
        topPadding: 4
        bottomPadding: 4
        Text {
            width: root.labelWidth
            text: parent.label
            font.pixelSize: 12
            color: ThemeProvider.textMute
        }
        Text {
            width: parent.width - root.labelWidth
            text: parent.value
            wrapMode: Text.Wrap
            font.pixelSize: 13
            font.weight: 600
            color: ThemeProvider.text
        }
    }

    objectName: "playerTrackInfo"
    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width - 48, 400) : 320
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 24
    Overlay.modal: Rectangle { color: "#8a000000" }

    background: Rectangle {
        color: ThemeProvider.surface
        radius: ThemeProvider.r(20)
    }

    contentItem: Column {
        Accessible.role: Accessible.Dialog
        Accessible.name: "О треке"
        spacing: 0
        Text {
            text: "О треке"
            font.pixelSize: 16
            font.weight: 900
            color: ThemeProvider.text
        }
        Item { width: 1; height: 14 }
        InfoRow { width: root.availableWidth; label: "Название"; value: root.track ? root.track.title : "" }
        InfoRow {
            width: root.availableWidth
            label: "Исполнитель"
            value: root.track && root.track.artist !== "" ? root.track.artist : "Неизвестный"
        }
        InfoRow { width: root.availableWidth; label: "Длительность"; value: root.track ? root.track.displayDuration : "" }
        InfoRow { width: root.availableWidth; label: "Источник"; value: root.track ? root.track.source : "" }
        InfoRow {
            width: root.availableWidth
            // Only a track with a play count (0 counts) has this line.
            visible: !!root.track && root.track.plays >= 0
            label: "Прослушиваний"
            value: root.track ? String(root.track.plays) : ""
        }
        Item { width: 1; height: 12 }
        Text {
            objectName: "playerTrackInfoClose"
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
