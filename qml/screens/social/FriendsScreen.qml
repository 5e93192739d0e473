import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../../widgets"
import Sonvira.App
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Service
import Sonvira.Ui

// The friends tab: the count, the requests waiting for an answer, the friends' cards (each opens
// the friend's public profile) and the requests sheet. The lists reload whenever the tab is shown
// (on its first visit, on coming back to it, on leaving a page over it), by pulling the list down,
// and on a wide window by its refresh control or F5.
Item {
    id: root
    objectName: "friendsScreen"

    FriendsModel {
        id: friends
        objectName: "friendsModel"
        api: ApiService
        store: SonviraApp.store
        session: SessionState
    }
    Component.onCompleted: if (visible) friends.load()
    onVisibleChanged: if (visible) friends.load()

    Shortcut {
        enabled: root.visible
        sequence: StandardKey.Refresh
        onActivated: friends.load()
    }

    function openProfile(username) {
        StackView.view.push(Qt.resolvedUrl("UserProfileScreen.qml"), { username: username })
    }
    function openRequests() {
        sheet.open()
    }

    ListView {
        id: list
        objectName: "friendsList"
        anchors.fill: parent
        model: friends.friends
        spacing: 8
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < originY - 70) friends.load()

        header: Column {
            width: list.width
            spacing: 14
            bottomPadding: 14

            Item {
                width: parent.width
                height: 76
                Column {
                    x: 20
                    anchors.verticalCenter: parent.verticalCenter
                    // The desktop's panel names the tab above the page.
                    Text {
                        textFormat: Text.PlainText
                        visible: Window.width <= 700
                        text: "Друзья"
                        color: ThemeProvider.text
                        font.pixelSize: 26
                        font.weight: 900
                    }
                    Text {
                        objectName: "friendsCount"
                        textFormat: Text.PlainText
                        text: friends.countText
                        color: ThemeProvider.textDim
                        font.pixelSize: 14
                    }
                    Text {
                        objectName: "friendsOfflineReason"
                        textFormat: Text.PlainText
                        visible: ServiceConnection.offline
                        text: "Заявки и удаление — когда вернётся связь"
                        color: ThemeProvider.textMute
                        font.pixelSize: 12
                    }
                }
                // A pointer has no pull gesture: wide windows get a refresh control.
                HoverIcon {
                    objectName: "friendsRefreshButton"
                    visible: Window.width > 700
                    anchors.right: addButton.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    boxSize: 40
                    icon: friends.loading ? "" : "\ue5d5" // refresh
                    tooltip: "Обновить (F5)"
                    name: "Обновить"
                    onClicked: friends.load()

                    ProgressRing {
                        anchors.centerIn: parent
                        visible: friends.loading
                        side: 18
                    }
                }
                Rectangle {
                    id: addButton
                    objectName: "friendsAddButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    width: 44
                    height: 44
                    radius: 22
                    // Requests need the service; the line under the count says so while it is away.
                    enabled: !ServiceConnection.offline
                    opacity: enabled ? 1 : 0.4
                    color: ThemeProvider.accent
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: "\ue7fe" // person_add
                        font.family: "Material Icons"
                        font.pixelSize: 22
                        color: ThemeProvider.onAccent
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.openRequests()
                    }
                    PressTarget {
                        name: "Заявки в друзья"
                        radius: parent.radius
                        onActivated: root.openRequests()
                    }
                    Rectangle {
                        objectName: "friendsBadge"
                        visible: friends.incoming.count > 0
                        x: parent.width - width / 2 - 4
                        y: -height / 2 + 4
                        width: Math.max(22, badgeText.implicitWidth + 10)
                        height: 22
                        radius: 11
                        color: "#e53935"
                        border.width: 2
                        border.color: ThemeProvider.bg
                        Text {
                            id: badgeText
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: friends.incoming.count
                            color: "white"
                            font.pixelSize: 11
                            font.weight: 800
                        }
                    }
                }
            }

            Rectangle {
                objectName: "incomingBanner"
                visible: friends.incoming.count > 0
                enabled: !ServiceConnection.offline
                opacity: enabled ? 1 : 0.5
                x: 16
                width: parent.width - 32
                height: 52
                radius: ThemeProvider.r(14)
                color: ThemeProvider.accentSoft
                border.width: 1
                border.color: ThemeProvider.alpha(ThemeProvider.accent, 0.4)
                Text {
                    id: mail
                    textFormat: Text.PlainText
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\ue0be" // mail
                    font.family: "Material Icons"
                    font.pixelSize: 20
                    color: ThemeProvider.accent
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.left: mail.right
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Новых заявок: " + friends.incoming.count
                    color: ThemeProvider.text
                    font.pixelSize: 14
                    font.weight: 700
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Открыть"
                    color: ThemeProvider.accent
                    font.pixelSize: 14
                    font.weight: 700
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.openRequests()
                }
                PressTarget {
                    name: "Новых заявок: " + friends.incoming.count
                    radius: parent.radius
                    onActivated: root.openRequests()
                }
            }
        }

        delegate: FriendCard {
            x: 16
            width: list.width - 32
            canRemove: !ServiceConnection.offline
            onOpen: root.openProfile(username)
            onRemove: friends.remove(username)
        }

        footer: Item { width: list.width; height: 120 }
    }

    ProgressRing {
        anchors.horizontalCenter: parent.horizontalCenter
        y: list.count === 0 ? parent.height / 2 : 90
        visible: friends.loading && (list.count === 0 || list.contentY < list.originY - 10)
    }

    Column {
        objectName: "friendsEmpty"
        anchors.centerIn: parent
        visible: !friends.loading && list.count === 0
        width: parent.width - 48
        spacing: 8
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\ue7fb" // people
            font.family: "Material Icons"
            font.pixelSize: 48
            color: ThemeProvider.textMute
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Здесь будут ваши друзья"
            color: ThemeProvider.text
            font.pixelSize: 17
            font.weight: 700
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Нажмите «+», чтобы найти человека по юзернейму"
            color: ThemeProvider.textDim
            font.pixelSize: 14
        }
    }

    FriendRequestsSheet {
        id: sheet
        onClosed: friends.load()
        onFriendsChanged: friends.load()
    }
}
