import QtQuick
import QtQuick.Window
import QtQuick.Controls
import Sonvira.App
import Sonvira.Appearance

ApplicationWindow {
    id: window

    // A phone-sized screen is filled; on a desktop the window opens at 1280×800 at most.
    width: Math.min(1280, Screen.desktopAvailableWidth)
    height: Screen.desktopAvailableWidth <= 700 ? Screen.desktopAvailableHeight
                                                 : Math.min(800, Screen.desktopAvailableHeight)
    minimumWidth: 320
    minimumHeight: 480
    visible: true
    title: "sonvira"
    color: ThemeProvider.bg
    font.family: "Inter"

    palette.window: ThemeProvider.theme.pageBackground
    palette.windowText: ThemeProvider.theme.onSurface
    palette.base: ThemeProvider.theme.surface
    palette.text: ThemeProvider.theme.onSurface
    palette.button: ThemeProvider.theme.cardColor
    palette.buttonText: ThemeProvider.theme.onSurface
    palette.highlight: ThemeProvider.theme.primary
    palette.highlightedText: ThemeProvider.theme.onPrimary
    palette.placeholderText: ThemeProvider.theme.bodyMedium.color
    palette.mid: ThemeProvider.theme.dividerColor

    Behavior on color { ColorAnimation { duration: 200 } }

    Loader {
        id: home
        anchors.fill: parent
        sourceComponent: !SonviraApp.splashDone ? splash
                       : SonviraApp.loggedIn ? shell
                       : onboarding
    }

    Component { id: splash; Splash { onFinished: SonviraApp.onSplashDone() } }
    Component { id: shell; SonviraShell {} }
    Component { id: onboarding; OnboardingScreen {} }

    GuestLimitDialog {
        id: guestDialog
        onSignInRequested: SonviraApp.tabRequest = 2
        onClosed: SonviraApp.guestLimitDialogClosed()
    }

    Notice { id: notice }

    Connections {
        target: SonviraApp
        function onGuestLimitDialogRequested() { guestDialog.open() }
        function onPlayerErrorNotice(message) { notice.show(message) }
        function onNotice(text) { notice.show(text) }
    }
}
