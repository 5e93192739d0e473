import QtQuick
import QtQuick.Controls
import "../widgets"
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Playback
import Sonvira.Service
import Sonvira.Ui

// The profile tab: the own profile while signed in, else the sign-in form (reached when a session
// ends while the shell is up; a signed-out start shows onboarding instead).
Item {
    id: root
    objectName: "profileScreen"

    ProfileModel {
        id: profile
        objectName: "profileModel"
        api: ApiService
        session: SessionState
    }

    Component.onCompleted: if (SessionState.isLoggedIn) profile.loadMe()

    function openEditor() {
        // By its address, so the editor and its file dialog load when it first opens, not with the shell.
        const page = StackView.view.push(Qt.resolvedUrl("EditProfileScreen.qml"), { user: profile.user })
        page.saved.connect(profile.loadMe)
    }

    Loader {
        anchors.fill: parent
        sourceComponent: SessionState.isLoggedIn ? ownProfile : signInForm
    }

    Component { id: signInForm; SignInForm {} }

    Component {
        id: ownProfile

        Flickable {
            contentHeight: column.height + 120
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                width: parent.width
                spacing: 0

                Item {
                    id: banner
                    width: parent.width
                    height: 270

                    BannerBackground {
                        anchors.fill: parent
                        source: ServiceAddresses.imageUrl(profile.bannerUrl)
                    }
                    Text {
                        x: 20
                        y: 18
                        text: "Профиль"
                        color: ThemeProvider.text
                        font.pixelSize: 26
                        font.weight: 900
                    }
                    SolidButton {
                        objectName: "editProfileButton"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        y: 16
                        text: "Редактировать"
                        icon: "\ue3c9"
                        onClicked: root.openEditor()
                    }
                    Row {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 20
                        spacing: 14

                        AvatarBadge {
                            objectName: "profileAvatar"
                            diameter: 68
                            source: ServiceAddresses.imageUrl(profile.avatarUrl)
                            name: "Редактировать профиль"
                            onClicked: root.openEditor()
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 68 - signOut.width - 2 * parent.spacing
                            spacing: 2
                            Text {
                                objectName: "profileName"
                                width: parent.width
                                text: profile.shownName
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: ThemeProvider.text
                                font.pixelSize: 22
                                font.weight: 800
                            }
                            Text {
                                objectName: "profileHandle"
                                width: parent.width
                                text: profile.handle
                                elide: Text.ElideRight
                                color: ThemeProvider.textDim
                                font.pixelSize: 14
                            }
                        }
                        SolidButton {
                            id: signOut
                            objectName: "signOutButton"
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Выйти"
                            icon: "\ue879"
                            onClicked: ApiService.startLogout()
                        }
                    }
                }

                Row {
                    id: stats
                    x: 16
                    width: parent.width - 32
                    spacing: 10
                    readonly property real cardWidth: (width - 2 * spacing) / 3

                    StatCard { width: stats.cardWidth; icon: "\ue87d"; value: Likes.count; label: "Избранное" }
                    StatCard {
                        width: stats.cardWidth
                        icon: "\ue03d"
                        value: PlayerProvider.queueLength
                        label: "В очереди"
                    }
                    StatCard {
                        objectName: "sessionCard"
                        width: stats.cardWidth
                        icon: "\ue425"
                        value: profile.sessionText
                        label: "Сессия"
                    }
                }

                Text {
                    x: 20
                    topPadding: 24
                    bottomPadding: 10
                    text: "Сейчас играет"
                    color: ThemeProvider.text
                    font.pixelSize: 17
                    font.weight: 800
                }

                NowPlayingCard {
                    x: 16
                    width: parent.width - 32
                }
            }
        }
    }

    component StatCard: Rectangle {
        id: card
        property string icon
        property var value
        property string label
        height: 96
        radius: ThemeProvider.r(16)
        color: ThemeProvider.surface
        border.width: 1
        border.color: ThemeProvider.border
        Column {
            anchors.centerIn: parent
            spacing: 4
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: card.icon
                font.family: "Material Icons"
                font.pixelSize: 20
                color: ThemeProvider.accent
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: card.value
                color: ThemeProvider.text
                font.pixelSize: 20
                font.weight: 800
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: card.label
                color: ThemeProvider.alpha(ThemeProvider.text, 0.4)
                font.pixelSize: 12
            }
        }
    }
}
