import QtQuick
import "../../widgets"
import Sonvira.Appearance

// The library tab: a three-way switch over the likes, the downloads and the music on this computer.
// All three views stay alive, so switching keeps each one's scroll position and state.
Item {
    id: root
    objectName: "libraryScreen"

    property int segment: 0
    readonly property var labels: ["Любимое", "Скачанные", "Устройство"]

    Rectangle {
        id: bar
        objectName: "librarySegments"
        x: 16
        y: 12
        width: parent.width - 32
        height: 44
        radius: ThemeProvider.r(14)
        color: ThemeProvider.surface
        border.color: ThemeProvider.border
        border.width: 1

        Row {
            anchors.fill: parent
            anchors.margins: 4
            Repeater {
                model: root.labels
                delegate: Rectangle {
                    id: seg
                    objectName: "librarySegment" + index
                    required property string modelData
                    required property int index
                    readonly property bool selected: root.segment === index
                    width: (bar.width - 8) / root.labels.length
                    height: bar.height - 8
                    radius: ThemeProvider.r(10)
                    color: selected ? ThemeProvider.accent : ThemeProvider.alpha(ThemeProvider.accent, 0)
                    Behavior on color {
                        enabled: ThemeProvider.animationsEnabled
                        ColorAnimation { duration: 180 }
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: seg.modelData
                        color: seg.selected ? ThemeProvider.onAccent : ThemeProvider.alpha(ThemeProvider.text, 0.4)
                        font.pixelSize: 14
                        font.weight: 700
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.segment = seg.index
                    }
                    PressTarget {
                        role: Accessible.PageTab
                        name: seg.modelData
                        checkable: true
                        checked: seg.selected
                        radius: parent.radius
                        onActivated: root.segment = seg.index
                    }
                }
            }
        }
    }

    Item {
        id: views
        anchors.top: bar.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        FavoritesScreen { anchors.fill: parent; visible: root.segment === 0 }
        DownloadsView { anchors.fill: parent; visible: root.segment === 1 }
        DeviceView { anchors.fill: parent; visible: root.segment === 2 }
    }
}
