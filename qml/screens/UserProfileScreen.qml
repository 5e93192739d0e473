import QtQuick
import QtQuick.Controls
import "../widgets"
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Service
import Sonvira.Ui

// Another listener's public profile, pushed over the friends tab.
Rectangle {
    id: root
    objectName: "userProfileScreen"

    required property string username

    color: ThemeProvider.bg

    PublicProfileModel {
        id: profile
        objectName: "publicProfileModel"
        api: ApiService
        username: root.username
    }
    Component.onCompleted: profile.load()

    ProgressRing {
        anchors.centerIn: parent
        visible: profile.loading
    }

    // The error, with a plain top bar to go back.
    Item {
        anchors.fill: parent
        visible: !profile.loading && profile.error !== ""
        RoundBack { x: 12; y: 12; onClicked: root.StackView.view.pop() }
        Text {
            objectName: "publicProfileError"
            anchors.centerIn: parent
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: profile.error
            color: ThemeProvider.alpha(ThemeProvider.text, 0.4)
            font.pixelSize: 15
        }
    }

    Flickable {
        anchors.fill: parent
        visible: !profile.loading && profile.error === ""
        contentHeight: column.height + 120
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: parent.width
            spacing: 16

            Item {
                width: parent.width
                height: 250
                BannerBackground {
                    anchors.fill: parent
                    source: ServiceAddresses.imageUrl(profile.bannerUrl)
                }
                RoundBack { x: 12; y: 12; onClicked: root.StackView.view.pop() }
                Row {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 20
                    spacing: 14
                    Rectangle {
                        width: 84
                        height: 84
                        radius: 42
                        color: ThemeProvider.bg
                        AvatarBadge {
                            anchors.centerIn: parent
                            diameter: 78
                            badge: false
                            source: ServiceAddresses.imageUrl(profile.avatarUrl)
                        }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 84 - parent.spacing
                        spacing: 2
                        Text {
                            objectName: "publicProfileName"
                            width: parent.width
                            text: profile.shownName
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: ThemeProvider.text
                            font.pixelSize: 22
                            font.weight: 800
                        }
                        Text {
                            width: parent.width
                            text: "@" + root.username
                            elide: Text.ElideRight
                            color: ThemeProvider.textDim
                            font.pixelSize: 14
                        }
                    }
                }
            }

            Text {
                x: 20
                width: parent.width - 40
                visible: profile.bio !== ""
                wrapMode: Text.WordWrap
                text: profile.bio
                color: ThemeProvider.alpha(ThemeProvider.text, 0.65)
                font.pixelSize: 15
            }

            Text {
                objectName: "publicProfilePrivate"
                x: 20
                width: parent.width - 40
                visible: profile.isPrivate
                wrapMode: Text.WordWrap
                text: "Профиль закрыт: статистика скрыта"
                color: ThemeProvider.textDim
                font.pixelSize: 14
            }

            Row {
                id: totals
                objectName: "publicProfileTotals"
                x: 16
                width: parent.width - 32
                spacing: 10
                visible: profile.showsTotals
                readonly property real cardWidth: (width - 2 * spacing) / 3
                TotalCard { width: totals.cardWidth; value: profile.plays; label: "прослушиваний" }
                TotalCard { width: totals.cardWidth; value: profile.listened; label: "слушает" }
                TotalCard { width: totals.cardWidth; value: profile.favorites; label: "лайков" }
            }
        }
    }

    component RoundBack: Rectangle {
        signal clicked()
        width: 40
        height: 40
        radius: 20
        color: ThemeProvider.alpha(ThemeProvider.bg, 0.7)
        Text {
            anchors.centerIn: parent
            text: "\ue5c4" // arrow_back
            font.family: "Material Icons"
            font.pixelSize: 22
            color: ThemeProvider.text
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: parent.clicked()
        }
        PressTarget {
            name: "Назад"
            radius: parent.radius
            onActivated: parent.clicked()
        }
    }

    component TotalCard: Rectangle {
        id: card
        property var value
        property string label
        height: 78
        radius: ThemeProvider.r(16)
        color: ThemeProvider.surface
        border.width: 1
        border.color: ThemeProvider.border
        Column {
            anchors.centerIn: parent
            spacing: 4
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: card.value
                color: ThemeProvider.text
                font.pixelSize: 18
                font.weight: 800
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: card.label
                color: ThemeProvider.textMute
                font.pixelSize: 12
            }
        }
    }
}
