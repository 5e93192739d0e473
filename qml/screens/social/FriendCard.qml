import QtQuick
import QtQuick.Controls
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Core

// A friend in the list: a tap opens the public profile, the three dots open its menu.
Rectangle {
    id: root

    required property string username
    required property string shownName
    required property string avatarUrl
    required property string initial
    // Removing needs the service: without it the entry stays, disabled, and says why.
    property bool canRemove: true
    signal open()
    signal remove()

    height: 70
    radius: ThemeProvider.r(16)
    color: hover.containsMouse ? ThemeProvider.surface2 : ThemeProvider.surface
    Behavior on color { ColorAnimation { duration: 160 } }

    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.open()
    }
    PressTarget {
        name: root.shownName
        radius: parent.radius
        onActivated: root.open()
    }

    LetterAvatar {
        id: avatar
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        size: 46
        source: ServiceAddresses.imageUrl(root.avatarUrl)
        initial: root.initial
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: more.left
        anchors.verticalCenter: parent.verticalCenter
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: root.shownName
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ThemeProvider.text
            font.pixelSize: 15
            font.weight: 700
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: "@" + root.username
            elide: Text.ElideRight
            color: ThemeProvider.textDim
            font.pixelSize: 13
        }
    }
    IconButton {
        id: more
        objectName: "friendMenuButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        icon: "\ue5d4" // more_vert
        name: "Действия с другом"
        onClicked: menu.popup(more, 0, more.height)
    }

    // In the track menu's look: the surface with its border and rounding, clear of the window's edge.
    component Entry: MenuItem {
        id: entry
        property color tint: ThemeProvider.text
        height: 48
        leftPadding: 16
        rightPadding: 16
        contentItem: Text {
            textFormat: Text.PlainText
            text: entry.text
            color: entry.tint
            font.pixelSize: 15
            font.family: "Inter"
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: ThemeProvider.r(10)
            color: entry.highlighted ? ThemeProvider.alpha(ThemeProvider.text, 0.06) : "transparent"
        }
    }
    Menu {
        id: menu
        margins: 8
        padding: 6
        background: Rectangle {
            implicitWidth: 220
            radius: ThemeProvider.r(14)
            color: ThemeProvider.surface
            border.width: 1
            border.color: ThemeProvider.border
        }
        Entry {
            text: "Профиль"
            onTriggered: root.open()
        }
        Entry {
            text: root.canRemove ? "Удалить из друзей" : "Удалить — когда вернётся связь"
            enabled: root.canRemove
            tint: "#e53935"
            onTriggered: root.remove()
        }
    }
}
