import QtQuick

// One entry of the track actions sheet: an icon and a label in the entry's colour; the whole padded area
// reacts to taps.
Item {
    id: root

    property string icon
    property string label
    property color color
    property color iconColor: color
    signal tapped()

    implicitWidth: row.implicitWidth + 8
    implicitHeight: row.implicitHeight + 24

    Row {
        id: row
        x: 4
        y: 12
        spacing: 14
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: root.icon
            font.family: "Material Icons"
            font.pixelSize: 20
            color: root.iconColor
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            font.pixelSize: 14
            font.weight: 600
            color: root.color
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
    PressTarget {
        role: Accessible.MenuItem
        name: root.label
        onActivated: root.tapped()
    }
}
