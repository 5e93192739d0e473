import QtQuick
import QtQuick.Controls
import "../../widgets"
import "../onboarding"
import "../player"
import Sonvira.App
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
        store: SonviraApp.store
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

                ProfileHeader {
                    objectPrefix: "profile"
                    bannerSource: ServiceAddresses.imageUrl(profile.bannerUrl)
                    avatarSource: ServiceAddresses.imageUrl(profile.avatarUrl)
                    avatarName: "Редактировать профиль"
                    onAvatarClicked: if (!ServiceConnection.offline) root.openEditor()
                    name: profile.shownName
                    handle: profile.handle
                    trailing: SolidButton {
                        objectName: "signOutButton"
                        text: "Выйти"
                        icon: "\ue879"
                        onClicked: ApiService.startLogout()
                    }

                    // The desktop's panel names the tab above the page.
                    Text {
                        textFormat: Text.PlainText
                        x: 20
                        y: 18
                        visible: Window.width <= 700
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
                        // Changes need the service; the line under the header says so while it is away.
                        enabled: !ServiceConnection.offline
                        opacity: enabled ? 1 : 0.4
                        onClicked: root.openEditor()
                    }
                }
                Text {
                    objectName: "profileOfflineReason"
                    textFormat: Text.PlainText
                    x: 20
                    width: parent.width - 40
                    visible: ServiceConnection.offline
                    topPadding: 12
                    wrapMode: Text.Wrap
                    text: "Профиль — каким он был при последней связи; изменить его можно, когда связь вернётся"
                    color: ThemeProvider.textMute
                    font.pixelSize: 13
                }
                // On the desktop the counters keep their distance from the banner.
                Item { width: 1; height: 16; visible: Window.width > 700 }

                Row {
                    id: stats
                    x: 16
                    width: parent.width - 32
                    spacing: 10
                    readonly property real cardWidth: (width - 2 * spacing) / 3

                    ProfileHeader.Counter { width: stats.cardWidth; icon: "\ue87d"; value: Likes.count; label: "Избранное" }
                    ProfileHeader.Counter {
                        width: stats.cardWidth
                        icon: "\ue03d"
                        value: PlayerProvider.queueLength
                        label: "В очереди"
                    }
                    ProfileHeader.Counter {
                        objectName: "sessionCard"
                        width: stats.cardWidth
                        icon: "\ue425"
                        value: profile.sessionText
                        label: "Сессия"
                    }
                }

                Text {
                    textFormat: Text.PlainText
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
}
