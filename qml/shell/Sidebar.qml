import QtQuick
import QtQuick.Controls
import Sonvira.Appearance

// The desktop's navigation: the logo and one row per tab; it widens while the pointer is over it.
Rectangle {
    id: root

    property var tabs: []
    property int current: 0
    signal selected(int index)

    readonly property bool expanded: hover.hovered

    width: expanded ? 232 : 72
    radius: ThemeProvider.r(12)
    color: ThemeProvider.surface
    clip: true
    Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

    HoverHandler { id: hover }

    Column {
        x: 10
        y: 16
        width: 212
        spacing: 2

        Row {
            height: 44
            leftPadding: 14
            spacing: 12
            SonviraLogo {
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                color: ThemeProvider.text
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "sonvira"
                color: ThemeProvider.text
                font.pixelSize: 19
                font.weight: 900
                font.letterSpacing: -0.6
                opacity: root.expanded ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 150 } }
            }
        }
        Item { width: 1; height: 14 }

        Repeater {
            model: root.tabs
            delegate: Rectangle {
                id: row
                required property int index
                required property var modelData
                readonly property bool selected: index === root.current
                readonly property bool lit: selected || rowHover.hovered
                objectName: "navRow" + index
                width: root.expanded ? 212 : 52
                height: 44
                radius: ThemeProvider.r(10)
                color: selected ? ThemeProvider.surface3 : rowHover.hovered ? ThemeProvider.surface2 : "transparent"
                Behavior on color { ColorAnimation { duration: 140 } }

                HoverHandler { id: rowHover; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: root.selected(row.index) }
                ToolTip.visible: !root.expanded && rowHover.hovered
                ToolTip.delay: 400
                ToolTip.text: modelData.label

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 14
                    spacing: 14
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.icon
                        font.family: "Material Icons"
                        font.pixelSize: 22
                        color: row.lit ? ThemeProvider.text : ThemeProvider.textDim
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.label
                        font.pixelSize: 14
                        font.weight: row.selected ? 800 : 600
                        color: row.lit ? ThemeProvider.text : ThemeProvider.textDim
                        opacity: root.expanded ? 1 : 0
                        Behavior on opacity { NumberAnimation { duration: 150 } }
                    }
                }
            }
        }
    }
}
