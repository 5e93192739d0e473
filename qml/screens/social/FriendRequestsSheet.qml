import QtQuick
import QtQuick.Controls
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Service
import Sonvira.Ui

// The friend requests: on a phone a sheet 82 % of the window's height from the bottom, closed by its
// button or by dragging it down; on the desktop a dialog in the middle of the window. Its state is
// built anew at every opening.
Item {
    id: root
    objectName: "friendRequests"

    // Up and still: the sheet all the way up, or the dialog in place.
    readonly property bool opened: sheet.opened || dialog.opened
    readonly property bool shown: sheet.visible || dialog.visible

    // An action was answered: the friends tab reloads.
    signal friendsChanged()
    signal closed()

    function open() {
        if (Window.width > 700)
            dialog.open()
        else
            sheet.open()
    }
    function close() {
        sheet.close()
        dialog.close()
    }

    Drawer {
        id: sheet
        objectName: "friendRequestsSheet"

        edge: Qt.BottomEdge
        parent: Overlay.overlay
        width: parent ? parent.width : 0
        height: parent ? parent.height * 0.82 : 0
        dragMargin: 0 // opened by its buttons only, never by a swipe from the window's edge
        modal: true
        onClosed: root.closed()

        background: Rectangle {
            color: ThemeProvider.surface
            radius: 22
            // Only the top corners are rounded.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 22
                color: ThemeProvider.surface
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 22
                anchors.rightMargin: 22
                height: 1
                color: ThemeProvider.border
            }
        }

        contentItem: Loader {
            Accessible.role: Accessible.Dialog
            Accessible.name: "Заявки в друзья"
            active: sheet.visible
            sourceComponent: requestsView
        }
    }

    DialogShell {
        id: dialog
        objectName: "friendRequestsDialog"
        title: "Заявки в друзья"
        maxWidth: 520
        height: parent ? Math.min(parent.height * 0.82, 640) : 0
        padding: 0
        topPadding: 10
        bottomPadding: 20
        onClosed: root.closed()

        Loader {
            anchors.fill: parent
            active: dialog.visible
            sourceComponent: requestsView
        }
    }

    Component {
        id: requestsView

        Item {
            id: content
            FriendRequestsModel {
                id: requests
                objectName: "friendRequestsModel"
                api: ApiService
                onFriendsChanged: root.friendsChanged()
            }
            Component.onCompleted: requests.load()

            property bool incomingTab: true

            Column {
                id: top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                topPadding: 10
                spacing: 14

                Rectangle {
                    visible: sheet.visible
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 4
                    radius: 2
                    color: ThemeProvider.borderHi
                }

                Item {
                    width: parent.width
                    height: 40
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Заявки в друзья"
                        color: ThemeProvider.text
                        font.pixelSize: 20
                        font.weight: 800
                    }
                    Row {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        RoundButton36 {
                            icon: "\ue5d5" // refresh
                            name: "Обновить заявки"
                            busy: requests.loading
                            onClicked: requests.load()
                        }
                        RoundButton36 {
                            objectName: "friendRequestsClose"
                            icon: "\ue5cd" // close
                            name: "Закрыть"
                            onClicked: root.close()
                        }
                    }
                }

                Row {
                    width: parent.width
                    spacing: 10
                    Rectangle {
                        width: parent.width - send.width - parent.spacing
                        height: 48
                        radius: 14
                        color: ThemeProvider.bg
                        border.width: nameInput.activeFocus ? 1.5 : 1
                        border.color: nameInput.activeFocus ? ThemeProvider.accent : ThemeProvider.border
                        TextField {
                            id: nameInput
                            objectName: "friendNameInput"
                            anchors.fill: parent
                            leftPadding: 14
                            rightPadding: 14
                            font.pixelSize: 15
                            color: ThemeProvider.text
                            placeholderText: "Юзернейм друга"
                            placeholderTextColor: ThemeProvider.textMute
                            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                            background: null
                            onAccepted: send.clicked()
                        }
                    }
                    Rectangle {
                        id: send
                        objectName: "friendSendButton"
                        signal clicked()
                        width: sendText.implicitWidth + 32
                        height: 48
                        radius: 14
                        color: ThemeProvider.accent
                        onClicked: if (requests.send(nameInput.text)) nameInput.clear()
                        Text {
                            id: sendText
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: "Отправить"
                            color: ThemeProvider.onAccent
                            font.pixelSize: 14
                            font.weight: 800
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: send.clicked()
                        }
                        PressTarget {
                            name: "Отправить"
                            radius: parent.radius
                            onActivated: send.clicked()
                        }
                    }
                }

                // In the dialog its line is kept while empty, so that a message never moves the rows
                // under the pointer.
                Text {
                    objectName: "friendRequestsStatus"
                    visible: dialog.visible || requests.status !== ""
                    width: parent.width
                    wrapMode: dialog.visible ? Text.NoWrap : Text.WordWrap
                    elide: Text.ElideRight
                    text: requests.status
                    textFormat: Text.PlainText
                    color: requests.statusIsError ? "#e53935" : ThemeProvider.accent
                    font.pixelSize: 13
                }

                Row {
                    width: parent.width
                    spacing: 8
                    TabChip {
                        objectName: "incomingTab"
                        width: (parent.width - parent.spacing) / 2
                        text: "Входящие · " + requests.incoming.count
                        selected: content.incomingTab
                        onClicked: content.incomingTab = true
                    }
                    TabChip {
                        objectName: "outgoingTab"
                        width: (parent.width - parent.spacing) / 2
                        text: "Отправленные · " + requests.outgoing.count
                        selected: !content.incomingTab
                        onClicked: content.incomingTab = false
                    }
                }
            }

            ListView {
                id: rows
                objectName: "friendRequestsList"
                anchors.top: top.bottom
                anchors.topMargin: 14
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                clip: true
                spacing: 8
                model: content.incomingTab ? requests.incoming : requests.outgoing
                delegate: Rectangle {
                    id: row
                    required property string username
                    required property string shownName
                    required property string avatarUrl
                    required property string initial
                    width: rows.width
                    height: 60
                    radius: ThemeProvider.r(14)
                    color: ThemeProvider.bg
                    LetterAvatar {
                        id: rowAvatar
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        size: 40
                        source: ServiceAddresses.imageUrl(row.avatarUrl)
                        initial: row.initial
                    }
                    Column {
                        anchors.left: rowAvatar.right
                        anchors.leftMargin: 10
                        anchors.right: actions.left
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            width: parent.width
                            text: row.shownName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: ThemeProvider.text
                            font.pixelSize: 14
                            font.weight: 700
                        }
                        Text {
                            width: parent.width
                            text: "@" + row.username
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: ThemeProvider.textDim
                            font.pixelSize: 12
                        }
                    }
                    Row {
                        id: actions
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        RoundButton36 {
                            objectName: "acceptRequest"
                            visible: content.incomingTab
                            icon: "\ue5ca" // check
                            name: "Принять заявку от " + row.username
                            accent: true
                            onClicked: requests.accept(row.username)
                        }
                        RoundButton36 {
                            objectName: "declineRequest"
                            visible: content.incomingTab
                            icon: "\ue5cd" // close
                            name: "Отклонить заявку от " + row.username
                            onClicked: requests.decline(row.username)
                        }
                        RoundButton36 {
                            objectName: "withdrawRequest"
                            visible: !content.incomingTab
                            icon: "\ue166" // undo
                            name: "Отозвать заявку для " + row.username
                            onClicked: requests.withdraw(row.username)
                        }
                    }
                }
            }

            Text {
                textFormat: Text.PlainText
                anchors.centerIn: rows
                visible: rows.count === 0
                text: requests.loading ? "Загружаю…"
                      : content.incomingTab ? "Новых заявок нет" : "Вы никому не отправляли заявок"
                color: ThemeProvider.textMute
                font.pixelSize: 14
            }
        }
    }

    component RoundButton36: Rectangle {
        id: button
        property string icon
        property string name
        property bool busy: false
        property bool accent: false
        signal clicked()
        width: 36
        height: 36
        radius: 18
        color: accent ? ThemeProvider.accent : ThemeProvider.surface2
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: !button.busy
            text: button.icon
            font.family: "Material Icons"
            font.pixelSize: 18
            color: button.accent ? ThemeProvider.onAccent : ThemeProvider.text
        }
        ProgressRing {
            anchors.centerIn: parent
            visible: button.busy
            side: 18
        }
        MouseArea {
            anchors.fill: parent
            enabled: !button.busy
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }
        PressTarget {
            name: button.name
            radius: parent.radius
            enabled: !button.busy
            onActivated: button.clicked()
        }
    }

    component TabChip: Rectangle {
        id: chip
        property string text
        property bool selected: false
        signal clicked()
        height: 38
        radius: 12
        color: selected ? ThemeProvider.mix(ThemeProvider.surface, ThemeProvider.text, 0.13) : "transparent"
        Behavior on color { ColorAnimation { duration: 180 } }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: chip.text
            color: chip.selected ? ThemeProvider.text : ThemeProvider.alpha(ThemeProvider.text, 0.4)
            font.pixelSize: 14
            font.weight: 700
            Behavior on color { ColorAnimation { duration: 180 } }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: chip.clicked()
        }
        PressTarget {
            role: Accessible.PageTab
            name: chip.text
            checkable: true
            checked: chip.selected
            radius: parent.radius
            onActivated: chip.clicked()
        }
    }
}
