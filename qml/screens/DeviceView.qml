import QtQuick
import "../widgets"
import Sonvira.Appearance
import Sonvira.Library
import Sonvira.Playback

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
                        text: "На устройстве"
                        color: ThemeProvider.text
                        font.pixelSize: 26
                        font.weight: 900
                    }
                    Text {
                        objectName: "deviceSubtitle"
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
            width: list.width
            height: 64
            onActivated: index => device.play(index)

            Rectangle {
                id: cover
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                height: 48
                radius: 10
                clip: true
                color: Qt.tint(ThemeProvider.surface, ThemeProvider.alpha(ThemeProvider.text, 0.07))
                Text {
                    anchors.centerIn: parent
                    visible: picture.status !== Image.Ready
                    text: "\ue405" // music_note
                    font.family: "Material Icons"
                    font.pixelSize: 22
                    color: ThemeProvider.textDim
                }
                Image {
                    id: picture
                    anchors.fill: parent
                    source: row.artwork
                    sourceSize: Qt.size(200, 200)
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: true
                }
            }
            Column {
                x: 76
                width: parent.width - x - length.implicitWidth - 36
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.title
                    color: ThemeProvider.text
                    font.pixelSize: 15
                    font.weight: 600
                }
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.artist
                    color: ThemeProvider.textDim
                    font.pixelSize: 13
                }
            }
            Text {
                id: length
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
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "\ue2c7" // folder_open
                    font.family: "Material Icons"
                    font.pixelSize: 48
                    color: ThemeProvider.textDim
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Нужен доступ к музыке на телефоне"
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
                visible: device.count === 0 && !device.loading && device.error === "" && device.permission
                anchors.centerIn: parent
                text: "На устройстве не найдено музыки"
                color: ThemeProvider.textDim
                font.pixelSize: 15
            }
        }
    }
}
