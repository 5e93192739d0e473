import QtQuick
import QtQuick.Controls
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Service
import Sonvira.Ui

// Another listener's public profile, pushed over the friends tab.
Rectangle {
    id: root
    objectName: "userProfileScreen"

    required property string username

    // On the desktop the page takes the panel's colour and shape.
    color: Window.width > 700 ? "transparent" : ThemeProvider.bg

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
            textFormat: Text.PlainText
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

            ProfileHeader {
                height: 250
                objectPrefix: "publicProfile"
                bannerSource: ServiceAddresses.imageUrl(profile.bannerUrl)
                avatarSource: ServiceAddresses.imageUrl(profile.avatarUrl)
                ringed: true
                name: profile.shownName
                handle: "@" + root.username
                RoundBack { x: 12; y: 12; onClicked: root.StackView.view.pop() }
            }

            Text {
                x: 20
                width: parent.width - 40
                visible: profile.bio !== ""
                wrapMode: Text.WordWrap
                text: profile.bio
                textFormat: Text.PlainText
                color: ThemeProvider.alpha(ThemeProvider.text, 0.65)
                font.pixelSize: 15
            }

            Text {
                objectName: "publicProfilePrivate"
                textFormat: Text.PlainText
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
                ProfileHeader.Counter { width: totals.cardWidth; value: profile.plays; label: "прослушиваний" }
                ProfileHeader.Counter { width: totals.cardWidth; value: profile.listened; label: "слушает" }
                ProfileHeader.Counter { width: totals.cardWidth; value: profile.favorites; label: "лайков" }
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
            textFormat: Text.PlainText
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
}
