import QtQuick
import QtQuick.Controls
import "../../widgets"
import Sonvira.App
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Library
import Sonvira.Playback
import Sonvira.Service
import Sonvira.Ui

// The likes: the count, the refresh (the sync with the service), "Слушать всё" and shuffle, and one
// numbered track row per like from a list model, so that thousands of likes cost only the rows shown.
Item {
    id: root
    objectName: "favoritesScreen"

    readonly property bool loggedIn: SessionState.isLoggedIn
    readonly property int count: likedRows.count

    // The likes' sync is the program's; this screen shows it and tells its refresh's failure.
    Connections {
        target: LikeService
        function onNotice(view, text) {
            if (view === root)
                root.Window.window.trackMenus().snack(text, false)
        }
    }
    LikedTracksModel {
        id: likedRows
        objectName: "favoritesModel"
        likes: Likes
        player: PlayerProvider
    }

    Item {
        id: header
        width: parent.width
        height: 76
        Column {
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            // The desktop's panel names the tab above the page.
            Text {
                textFormat: Text.PlainText
                visible: Window.width <= 700
                text: "Избранное"
                color: ThemeProvider.text
                font.pixelSize: 26
                font.weight: 900
            }
            Rectangle {
                objectName: "favoritesBadge"
                visible: root.loggedIn && !LikeService.syncing && root.count > 0
                width: badgeText.implicitWidth + 16
                height: badgeText.implicitHeight + 6
                radius: height / 2
                color: ThemeProvider.accentSoft
                Text {
                    id: badgeText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: Format.tracks(root.count)
                    color: ThemeProvider.accent
                    font.pixelSize: 13
                    font.weight: 700
                }
            }
            Text {
                objectName: "favoritesStatus"
                textFormat: Text.PlainText
                visible: !(root.loggedIn && !LikeService.syncing && root.count > 0)
                text: !root.loggedIn ? "Войдите, чтобы сохранять треки"
                    : LikeService.syncing ? "Загрузка..." : "Пока пусто"
                color: ThemeProvider.textDim
                font.pixelSize: 14
            }
        }
        Rectangle {
            objectName: "favoritesRefresh"
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            radius: ThemeProvider.r(10)
            color: ThemeProvider.surface
            border.color: ThemeProvider.border
            ProgressRing {
                anchors.centerIn: parent
                side: 16
                visible: LikeService.syncing
            }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: !LikeService.syncing
                text: "\ue5d5" // refresh
                font.family: "Material Icons"
                font.pixelSize: 20
                color: ThemeProvider.text
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: LikeService.refresh(root)
            }
            PressTarget {
                name: "Обновить избранное"
                radius: parent.radius
                onActivated: LikeService.refresh(root)
            }
        }
    }

    // Signed out: only a session that ends while the shell is shown gets here, since the start-up
    // shows onboarding to a guest.
    Column {
        objectName: "favoritesLoginPrompt"
        visible: !root.loggedIn
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 12
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\ue897" // lock
            font.family: "Material Icons"
            font.pixelSize: 48
            color: ThemeProvider.textDim
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Войдите в аккаунт"
            color: ThemeProvider.text
            font.pixelSize: 18
            font.weight: 800
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Чтобы сохранять треки в избранное и синхронизировать их между устройствами"
            color: ThemeProvider.textDim
            font.pixelSize: 14
        }
        MainButton {
            width: parent.width
            text: "Войти или зарегистрироваться"
            Accessible.role: Accessible.Button
            Accessible.name: text
            onClicked: SonviraApp.tabRequest = 2
        }
    }

    ListView {
        id: list
        objectName: "favoritesList"
        visible: root.loggedIn && root.count > 0
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: likedRows
        boundsBehavior: Flickable.DragOverBounds
        header: Item {
            width: list.width
            height: 48 + 12
            Rectangle {
                objectName: "favoritesPlayAll"
                x: 16
                width: parent.width - 32 - 48 - 10
                height: 48
                radius: ThemeProvider.r(14)
                color: ThemeProvider.accent
                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\ue037" // play_arrow
                        font.family: "Material Icons"
                        font.pixelSize: 24
                        color: ThemeProvider.onAccent
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Слушать всё"
                        color: ThemeProvider.onAccent
                        font.pixelSize: 15
                        font.weight: 800
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: PlayerProvider.playFavorites(0)
                }
                PressTarget {
                    name: "Слушать всё"
                    radius: parent.radius
                    onActivated: PlayerProvider.playFavorites(0)
                }
            }
            Rectangle {
                objectName: "favoritesShuffle"
                anchors.right: parent.right
                anchors.rightMargin: 16
                width: 48
                height: 48
                radius: ThemeProvider.r(14)
                color: ThemeProvider.surface
                border.color: ThemeProvider.border
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: "\ue043" // shuffle
                    font.family: "Material Icons"
                    font.pixelSize: 22
                    color: ThemeProvider.text
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: PlayerProvider.shuffleFavorites()
                }
                PressTarget {
                    name: "Перемешать и слушать"
                    radius: parent.radius
                    onActivated: PlayerProvider.shuffleFavorites()
                }
            }
        }
        delegate: TrackTile {
            required property var model
            width: ListView.view.width
            track: model.track
            index: model.index
            showNumber: true
            onActivated: index => likedRows.play(index)
        }
        footer: Item { width: 1; height: 120 }
    }

    ProgressRing {
        anchors.centerIn: parent
        visible: root.loggedIn && root.count === 0 && LikeService.syncing
    }

    Column {
        objectName: "favoritesEmpty"
        visible: root.loggedIn && root.count === 0 && !LikeService.syncing
        anchors.centerIn: parent
        spacing: 8
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\ue87e" // favorite_border
            font.family: "Material Icons"
            font.pixelSize: 48
            color: ThemeProvider.textDim
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Нет избранных треков"
            color: ThemeProvider.text
            font.pixelSize: 17
            font.weight: 800
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Нажми ♥ у любого трека"
            color: ThemeProvider.textDim
            font.pixelSize: 14
        }
    }
}
