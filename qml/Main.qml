import QtQuick
import QtQuick.Window
import QtQuick.Controls
import Sonvira.App
import Sonvira.Appearance
import Sonvira.Service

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

    // What the shown shell covers at the bottom (the phone's bottom bar and mini-player): notices
    // float above it.
    readonly property real bottomInset: home.item && home.item.bottomInset !== undefined ? home.item.bottomInset : 0

    // The controls' default colours, from one build of the theme per change.
    readonly property var theme: ThemeProvider.theme
    palette.window: theme.pageBackground
    palette.windowText: theme.onSurface
    palette.base: theme.surface
    palette.text: theme.onSurface
    palette.button: theme.cardColor
    palette.buttonText: theme.onSurface
    palette.highlight: theme.primary
    palette.highlightedText: theme.onPrimary
    palette.placeholderText: theme.bodyMedium.color
    palette.mid: theme.dividerColor
    // Raised and pressed surfaces, under windowText: a highlighted menu entry, and the header, footer and
    // current row of Qt's own file dialog where the desktop has none.
    palette.light: ThemeProvider.surface2
    palette.midlight: ThemeProvider.surface3

    Behavior on color { ColorAnimation { duration: 200 } }

    // The first frame is the splash's alone: the screens behind it are named by address, so they are
    // compiled only once that frame is out, and built while the splash plays, a piece per frame.
    property bool firstFrameShown: false
    Connections {
        target: window
        enabled: !window.firstFrameShown
        function onFrameSwapped() { window.firstFrameShown = true }
    }

    // What every track row of the window shares (the track menu, its information dialog and the rows'
    // snack bar), made when a row first asks. They are made here, in the window's own context: made in
    // a shell's, they would stop working once that shell went at a sign-out, while later shells' rows
    // still found them.
    property Item _trackMenus: null
    function trackMenus() {
        if (!_trackMenus)
            _trackMenus = Qt.createComponent("widgets/TrackMenus.qml").createObject(contentItem)
        return _trackMenus
    }

    Loader {
        id: home
        anchors.fill: parent
        visible: SonviraApp.splashDone
        active: window.firstFrameShown || SonviraApp.splashDone
        // Whatever is left is finished at once when the splash ends.
        asynchronous: !SonviraApp.splashDone
        source: SonviraApp.loggedIn && !onboardingWelcomes ? "shell/SonviraShell.qml"
                                                           : "screens/onboarding/OnboardingScreen.qml"
        // Onboarding's welcome is seen to its end though the listener is signed in with its code.
        property bool onboardingWelcomes: false
        onLoaded: onboardingWelcomes = item.welcoming === true
    }
    Connections {
        target: home.item
        ignoreUnknownSignals: true // the shell has no welcome
        function onWelcomingChanged() { home.onboardingWelcomes = home.item.welcoming }
    }

    // Audio files dropped on the window play as a new queue.
    DropArea {
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: drop => {
            if (drop.hasUrls) {
                SonviraApp.openUrls(drop.urls)
                drop.accept(Qt.CopyAction)
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: !SonviraApp.splashDone
        sourceComponent: Splash { onFinished: SonviraApp.onSplashDone() }
    }

    GuestLimitDialog {
        id: guestDialog
        onSignInRequested: SonviraApp.requestSignIn()
        onClosed: SonviraApp.guestLimitDialogClosed()
    }

    UpdateOfferDialog { id: updateOffer }
    UpdateProgressDialog {}

    Notice { id: notice }

    Connections {
        target: SonviraApp
        function onGuestLimitDialogRequested() { guestDialog.open() }
        function onPlayerErrorNotice(message) { notice.show(message) }
        function onNotice(text) { notice.show(text) }
    }
    Connections {
        target: AppUpdater
        function onOfferRequested(info) { updateOffer.offer(info) }
        function onNotice(text) { notice.show(text, notice.updateMs) }
    }
}
