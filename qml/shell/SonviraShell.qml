import QtQuick
import QtQuick.Controls
import "../screens/library"
import "../widgets"
import Sonvira.App
import Sonvira.Appearance
import Sonvira.Playback
import Sonvira.Ui

// The signed-in frame: the five tabs, laid out for a phone up to 700 pixels of width (bottom bar
// and mini-player) and for a desktop above it (sidebar, rounded panel, player bar). Both layouts
// share the selected tab and the tabs built so far.
Rectangle {
    id: shell
    objectName: "shell"

    readonly property var tabs: [
        { label: "Главная", icon: "\ue88a" },
        { label: "Любимое", icon: "\ue87d" },
        { label: "Профиль", icon: "\ue7fd" },
        { label: "Друзья", icon: "\ue7fb" },
        { label: "Настройки", icon: "\ue429" }
    ]
    readonly property bool desktop: width > 700
    // What the phone's bottom bar and mini-player cover at the bottom: the pages end above it, and
    // the window's notices float above it.
    readonly property real bottomInset: desktop || keyboardShown ? 0 : barHeight + (hasTrack ? 84 : 0)
    readonly property bool hasTrack: PlayerProvider.current.isValid
    // The on-screen keyboard covers the bottom of the window.
    readonly property bool keyboardShown: Qt.inputMethod.keyboardRectangle.height > 0
    // The bottom safe-area inset; the window reports none, so the bar keeps 8 pixels below its cells.
    readonly property real inset: 8
    readonly property real barHeight: 64 + inset
    // The drag distance over which the player goes from docked to open.
    readonly property real travel: height - 68 - barHeight - 8
    property int tab: 0
    // Tabs shown at least once; only these are built, and they are kept.
    property var visited: [true, false, false, false, false]

    function select(index) {
        if (index < 0 || index >= tabs.length)
            return
        tab = index
        if (!visited[index]) {
            const next = visited.slice()
            next[index] = true
            visited = next
        }
    }

    function takeTabRequest() {
        const index = SonviraApp.tabRequest
        if (index === -1)
            return
        SonviraApp.tabRequest = -1
        if (index < 0 || index >= tabs.length)
            return
        select(index)
        if (playerMorph.value > 0)
            playerMorph.close()
        desktopShell.shellState.playerOpen = false
    }

    // The full player of the current layout: the morph on a phone, the player view on a desktop.
    function openPlayer() {
        if (desktop)
            desktopShell.shellState.playerOpen = true
        else
            playerMorph.open()
    }

    color: ThemeProvider.bg
    Component.onCompleted: takeTabRequest()

    PointerFocusReset {}

    Connections {
        target: SonviraApp
        function onTabRequestChanged() { shell.takeTabRequest() }
    }

    // What each tab shows first, in the order of `tabs`. Home is built with the shell; the other tabs
    // are given by their address (a string, resolved by the page stack here), so each loads with what
    // it imports on its first visit.
    readonly property var screens: [
        homeTab,
        "../screens/library/LibraryScreen.qml",
        "../screens/social/ProfileScreen.qml",
        "../screens/social/FriendsScreen.qml",
        "../screens/settings/SettingsScreen.qml"
    ]
    // The page stack of the tab shown: its screen at the bottom, pages pushed over it.
    readonly property StackView stack: {
        const loader = stacks.count > tab ? stacks.itemAt(tab) : null
        return loader ? loader.item : null
    }
    readonly property bool pageShown: stack !== null && stack.depth > 1

    // Leaves the page on top of the tab shown; false when the tab shows its own screen.
    function popPage() {
        if (!pageShown)
            return false
        stack.pop()
        return true
    }

    // The tab contents, each a page stack of its own; they move between the two layouts without
    // being rebuilt, and a tab switch keeps every stack as it was. The offline line, in both
    // layouts, lies above them while the service cannot be reached.
    Item {
        id: pages
        objectName: "pages"
        parent: shell.desktop ? desktopShell.pageArea : phoneContent
        anchors.fill: parent

        OfflineLine {
            id: offlineLine
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: visible ? 8 : 0
        }

        Repeater {
            id: stacks
            model: shell.screens.length
            delegate: Loader {
                id: tabLoader
                required property int index
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.top: offlineLine.bottom
                anchors.topMargin: offlineLine.visible ? 4 : 0
                active: shell.visited[index]
                visible: index === shell.tab
                sourceComponent: StackView {
                    objectName: "tabStack" + tabLoader.index
                    initialItem: shell.screens[tabLoader.index]
                }
            }
        }
    }

    Component { id: homeTab; HomeScreen { onOpenPlayer: shell.openPlayer() } }

    PlayerMorph {
        id: playerMorph
        objectName: "playerMorph"
    }

    // Phone layout, bottom to top: the tab contents, the dimming over them while the player opens,
    // the bottom bar sliding out, and the player frame morphing from the mini-player into the full
    // player.
    Item {
        id: phone
        anchors.fill: parent
        visible: !shell.desktop

        // Hidden, not destroyed, while the full player covers them.
        Item {
            id: phoneContent
            objectName: "phoneContent"
            anchors.fill: parent
            anchors.bottomMargin: shell.bottomInset
            visible: playerMorph.value < 0.98
        }

        // Lets touches through to the contents.
        Rectangle {
            anchors.fill: parent
            visible: shell.hasTrack && playerMorph.value > 0
            color: ThemeProvider.bg
            opacity: 0.5 * playerMorph.value
        }

        BottomBar {
            id: bottomBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: shell.barHeight
            inset: shell.inset
            visible: !shell.keyboardShown && playerMorph.value < 1
            transform: Translate { y: shell.barHeight * playerMorph.value }
            tabs: shell.tabs
            current: shell.tab
            onSelected: index => shell.select(index)
        }

        MorphingPlayer {
            objectName: "miniPlayer"
            visible: shell.hasTrack && (!shell.keyboardShown || v > 0)
            x: 8 * (1 - v)
            width: shell.width - 2 * x
            height: 68 + (shell.height - 68) * v
            y: shell.height - (shell.barHeight + 8) * (1 - v) - height
            morph: playerMorph
            travel: shell.travel
            fullHeight: shell.height
        }

        // The system back action closes the full player, else leaves the page on top; the tab's
        // own screen stays.
        function back() {
            if (playerMorph.value > 0)
                playerMorph.close()
            else
                shell.popPage()
        }
        Shortcut {
            sequences: ["Escape", "Alt+Left", "Back"]
            enabled: phone.visible && (playerMorph.value > 0 || shell.pageShown)
            onActivated: phone.back()
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.BackButton
            enabled: phone.visible && (playerMorph.value > 0 || shell.pageShown)
            onClicked: phone.back()
        }
    }

    DesktopShell {
        id: desktopShell
        anchors.fill: parent
        visible: shell.desktop
        items: shell.tabs
        index: shell.tab
        pageShown: shell.pageShown
        onSelect: index => shell.select(index)
        onPopPage: shell.popPage()
    }
}
