import QtQuick
import "../../widgets"
import Sonvira.Appearance

// The banner of a profile page, the listener's own and another's: the banner picture under its
// shade, the round picture with the name and handle along the bottom, and what the page lays over
// the banner (its buttons, as children). The shade runs into the page's colour: the window's on a
// phone, the panel's on a desktop. `Counter` is a card of the row of counts under it.
Item {
    id: root

    // The prefix of the named parts: <prefix>Avatar, <prefix>Name and <prefix>Handle.
    property string objectPrefix
    property url bannerSource
    property url avatarSource
    property string name
    property string handle
    // Another listener's picture sits in a ring of the page's colour, without the editing badge.
    property bool ringed: false
    // What pressing the picture does, for the keyboard and screen readers; none, not pressed.
    property string avatarName
    // Shown at the end of the name's row (the sign-out button).
    property alias trailing: trailingSlot.data
    signal avatarClicked()

    readonly property color pageColor: Window.width > 700 ? ThemeProvider.surface : ThemeProvider.bg

    width: parent ? parent.width : 0
    height: 270

    BannerBackground {
        anchors.fill: parent
        source: root.bannerSource
        fadeTo: root.pageColor
    }

    Row {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        spacing: 14

        Item {
            id: avatarBox
            width: root.ringed ? 84 : 68
            height: width
            Rectangle {
                anchors.fill: parent
                visible: root.ringed
                radius: width / 2
                color: root.pageColor
            }
            AvatarBadge {
                objectName: root.objectPrefix + "Avatar"
                anchors.centerIn: parent
                diameter: root.ringed ? 78 : 68
                badge: !root.ringed
                source: root.avatarSource
                name: root.avatarName
                onClicked: root.avatarClicked()
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - avatarBox.width - parent.spacing
                   - (trailingSlot.visible ? trailingSlot.width + parent.spacing : 0)
            spacing: 2
            Text {
                objectName: root.objectPrefix + "Name"
                width: parent.width
                text: root.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: ThemeProvider.text
                font.pixelSize: 22
                font.weight: 800
            }
            Text {
                objectName: root.objectPrefix + "Handle"
                width: parent.width
                text: root.handle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: ThemeProvider.textDim
                font.pixelSize: 14
            }
        }
        Item {
            id: trailingSlot
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
            visible: children.length > 0
        }
    }

    // One count under the banner: with an icon a taller card, else a compact one.
    component Counter: Rectangle {
        id: card
        property string icon
        property var value
        property string label
        height: icon !== "" ? 96 : 78
        radius: ThemeProvider.r(16)
        color: ThemeProvider.surface
        border.width: 1
        border.color: ThemeProvider.border
        Column {
            anchors.centerIn: parent
            spacing: 4
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                visible: card.icon !== ""
                text: card.icon
                font.family: "Material Icons"
                font.pixelSize: 20
                color: ThemeProvider.accent
            }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: card.value
                color: ThemeProvider.text
                font.pixelSize: card.icon !== "" ? 20 : 18
                font.weight: 800
            }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: card.label
                color: ThemeProvider.textMute
                font.pixelSize: 12
            }
        }
    }
}
