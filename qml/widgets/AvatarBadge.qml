import QtQuick
import Sonvira.Appearance
import Sonvira.Ui

// A listener's round picture with a pencil badge: the image when there is an address and it loads,
// else a person icon.
Item {
    id: root

    // A full address (ServiceAddresses.imageUrl) or empty.
    property url source
    property real diameter: 68
    property bool badge: true
    // What a press does, for the keyboard and screen readers; a picture without it is not pressed.
    property string name
    signal clicked()

    width: diameter
    height: diameter

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: ThemeProvider.surface2
        border.width: 2
        border.color: ThemeProvider.border

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: image.status !== CoverImage.Ready
            text: "\ue7fd" // person
            font.family: "Material Icons"
            font.pixelSize: 0.47 * root.diameter
            color: ThemeProvider.textMute
        }
        CoverImage {
            id: image
            anchors.fill: parent
            anchors.margins: 2
            radius: width / 2
            decodeSize: Math.round(Math.max(2, Screen.devicePixelRatio) * root.diameter)
            source: root.source
        }
    }

    Rectangle {
        visible: root.badge
        width: 22
        height: 22
        radius: 11
        x: root.diameter - width + 2
        y: root.diameter - height + 2
        color: ThemeProvider.accent
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: "\ue3c9" // edit
            font.family: "Material Icons"
            font.pixelSize: 13
            color: ThemeProvider.onAccent
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.name !== ""
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
    PressTarget {
        name: root.name
        enabled: root.name !== ""
        radius: width / 2
        onActivated: root.clicked()
    }
}
