import QtQuick
import "../../widgets"
import Sonvira.Appearance

// A settings row: an 18-pixel icon, the label taking the width and a trailing control. With
// `tappable` the whole row is one touch target.
Item {
    id: row

    property string icon
    property color iconColor: ThemeProvider.accent
    property string label
    property string subtitle
    property color subtitleColor: ThemeProvider.textMute
    property real verticalPadding: 10
    property bool tappable: false
    // A slash over the icon (repeat off).
    property bool slashed: false
    default property alias trailing: trail.data
    signal tapped()

    width: parent ? parent.width : 0
    implicitHeight: Math.max(22, labels.implicitHeight, trail.childrenRect.height) + 2 * verticalPadding

    Text {
        id: glyph
        textFormat: Text.PlainText
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        text: row.icon
        font.family: "Material Icons"
        font.pixelSize: 18
        color: row.iconColor
    }
    RepeatSlash {
        objectName: "slash"
        anchors.centerIn: glyph
        visible: row.slashed
    }
    Column {
        id: labels
        anchors.left: glyph.right
        anchors.leftMargin: 10
        anchors.right: trail.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: row.label
            elide: Text.ElideRight
            font.pixelSize: 13
            font.weight: 600
            color: ThemeProvider.text
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            visible: row.subtitle !== ""
            text: row.subtitle
            elide: Text.ElideRight
            font.pixelSize: 12
            color: row.subtitleColor
        }
    }
    Item {
        id: trail
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
    MouseArea {
        anchors.fill: parent
        enabled: row.tappable
        cursorShape: Qt.PointingHandCursor
        onClicked: row.tapped()
    }
    PressTarget {
        name: row.label
        enabled: row.tappable
        onActivated: row.tapped()
    }
}
