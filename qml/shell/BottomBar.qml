import QtQuick
import "../widgets"
import Sonvira.Appearance

// The phone's tab bar: one cell per tab with an indicator, icon and label, above the bottom inset.
Rectangle {
    id: root

    property var tabs: []
    property int current: 0
    // The space kept free below the cells.
    property real inset: 8
    signal selected(int index)


    implicitHeight: 64 + inset
    color: ThemeProvider.alpha(ThemeProvider.surface, 0.96)

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 0.5
        color: ThemeProvider.border
    }

    Row {
        anchors.fill: parent
        anchors.bottomMargin: root.inset
        Repeater {
            model: root.tabs
            delegate: Item {
                id: cell
                required property int index
                required property var modelData
                readonly property bool selected: index === root.current
                objectName: "tab" + index
                width: root.width / root.tabs.length
                height: parent.height

                Column {
                    anchors.centerIn: parent
                    topPadding: 8
                    bottomPadding: 8
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: cell.selected ? 20 : 0
                        height: 3
                        radius: 2
                        color: cell.selected ? ThemeProvider.accent : "transparent"
                        Behavior on width { NumberAnimation { duration: 200 } }
                        Behavior on color { ColorAnimation { duration: 200 } }
                    }
                    Item { width: 1; height: 3 }
                    Text {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: cell.modelData.icon
                        Accessible.ignored: true
                        font.family: "Material Icons"
                        font.pixelSize: 22
                        color: cell.selected ? ThemeProvider.accent : ThemeProvider.textMute
                    }
                    Item { width: 1; height: 3 }
                    Text {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: cell.modelData.label
                        font.pixelSize: 11
                        font.weight: cell.selected ? 700 : 500
                        color: cell.selected ? ThemeProvider.accent : ThemeProvider.textMute
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.selected(cell.index)
                }
                PressTarget {
                    role: Accessible.PageTab
                    name: cell.modelData.label
                    checkable: true
                    checked: cell.selected
                    onActivated: root.selected(cell.index)
                }
            }
        }
    }
}
