import QtQuick
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Library
import Sonvira.Playback
import Sonvira.Ui

// The music on this computer: the songs of the user's music folder with their pictures, played as
// one list from the row tapped.
Item {
    id: root
    objectName: "deviceView"

    DeviceModel {
        id: device
        objectName: "deviceModel"
        library: DeviceMusic
        downloads: DownloadsProvider
        player: PlayerProvider
    }
    // After the first frame.
    Component.onCompleted: Qt.callLater(() => device.startLoad(false))

    ListView {
        id: list
        objectName: "deviceList"
        anchors.fill: parent
        clip: true
        model: device.permission && device.error === "" ? device : null
        boundsBehavior: Flickable.DragOverBounds

        header: Column {
            width: list.width
            Item {
                width: parent.width
                height: 76
                Column {
                    x: 20
                    width: parent.width - 100
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text {
                        textFormat: Text.PlainText
                        text: "На устройстве"
                        color: ThemeProvider.text
                        font.pixelSize: 26
                        font.weight: 900
                    }
                    Text {
                        objectName: "deviceSubtitle"
                        textFormat: Text.PlainText
                        text: device.subtitle
                        color: ThemeProvider.textDim
                        font.pixelSize: 14
                    }
                }
                Rectangle {
                    objectName: "deviceRefresh"
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    radius: ThemeProvider.r(10)
                    color: ThemeProvider.surface
                    border.color: ThemeProvider.border
                    ProgressRing {
                        anchors.centerIn: parent
                        side: 18
                        visible: device.loading
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        visible: !device.loading
                        text: "\ue5d5" // refresh
                        font.family: "Material Icons"
                        font.pixelSize: 20
                        color: ThemeProvider.text
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: !device.loading
                        cursorShape: Qt.PointingHandCursor
                        onClicked: device.refresh()
                    }
                    PressTarget {
                        name: "Обновить музыку на устройстве"
                        radius: parent.radius
                        enabled: !device.loading
                        onActivated: device.refresh()
                    }
                }
            }
            Text {
                objectName: "deviceError"
                textFormat: Text.PlainText
                visible: device.error !== ""
                x: 20
                width: parent.width - 40
                wrapMode: Text.WordWrap
                text: device.error
                color: ThemeProvider.textDim
                font.pixelSize: 13
            }
        }

        delegate: TrackRow {
            id: row
            objectName: "deviceRow"
            required index
            required title
            required artist
            required property string duration
            required property string artwork
            required property var track
            // The row of the track the player has: tinted, its title in the accent, an equaliser
            // on its picture while it plays.
            trackId: track.id
            width: list.width
            height: 64
            onActivated: index => device.play(index)

            Rectangle {
                objectName: "deviceRowMark"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                radius: ThemeProvider.r(14)
                visible: row.current
                color: ThemeProvider.alpha(ThemeProvider.accent, ThemeProvider.accentOpacity)
            }
            Rectangle {
                id: cover
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                height: 48
                radius: 10
                color: Qt.tint(ThemeProvider.surface, ThemeProvider.alpha(ThemeProvider.text, 0.07))
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    visible: picture.status !== CoverImage.Ready
                    text: "\ue405" // music_note
                    font.family: "Material Icons"
                    font.pixelSize: 22
                    color: ThemeProvider.textDim
                }
                // Rounded like the placeholder under it.
                CoverImage {
                    id: picture
                    anchors.fill: parent
                    radius: parent.radius
                    decodeSize: Math.round(Math.max(3, Screen.devicePixelRatio) * parent.width)
                    source: row.artwork
                }
                Rectangle {
                    anchors.fill: parent
                    visible: row.playing
                    radius: parent.radius
                    color: Qt.rgba(0, 0, 0, 0.45)
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: "\ue01d" // equalizer
                        font.family: "Material Icons"
                        font.pixelSize: 22
                        color: ThemeProvider.accent
                    }
                }
            }
            Column {
                x: 76
                width: parent.width - x - length.implicitWidth - 36
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.title
                    color: row.current ? ThemeProvider.accent : ThemeProvider.text
                    font.pixelSize: 15
                    font.weight: 600
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.artist
                    color: ThemeProvider.textDim
                    font.pixelSize: 13
                }
            }
            Text {
                id: length
                textFormat: Text.PlainText
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                text: row.duration
                color: ThemeProvider.textDim
                font.pixelSize: 13
            }
        }

        footer: Item {
            width: list.width
            height: device.count === 0 && !device.loading && device.error === "" ? Math.max(list.height - list.headerItem.height, 200) : 120
            Column {
                objectName: "devicePermission"
                visible: !device.permission
                anchors.centerIn: parent
                spacing: 12
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "\ue2c7" // folder_open
                    font.family: "Material Icons"
                    font.pixelSize: 48
                    color: ThemeProvider.textDim
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Нужен доступ к музыке " + device.where
                    color: ThemeProvider.text
                    font.pixelSize: 15
                }
                MainButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 200
                    text: "Разрешить"
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    onClicked: device.startLoad(true)
                }
            }
            Text {
                objectName: "deviceEmpty"
                textFormat: Text.PlainText
                visible: device.count === 0 && !device.loading && device.error === "" && device.permission
                anchors.centerIn: parent
                text: "На устройстве не найдено музыки"
                color: ThemeProvider.textDim
                font.pixelSize: 15
            }
        }
    }
}
