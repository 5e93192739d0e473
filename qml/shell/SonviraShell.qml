import QtQuick
import "../screens"
import Sonvira.App
import Sonvira.Appearance
import Sonvira.Playback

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
    readonly property bool hasTrack: PlayerProvider.current.isValid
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
        select(index)
    }

    color: ThemeProvider.bg
    Component.onCompleted: takeTabRequest()

    Connections {
        target: SonviraApp
        function onTabRequestChanged() { shell.takeTabRequest() }
    }

    // The tab contents; they move between the two layouts without being rebuilt.
    Item {
        id: pages
        objectName: "pages"
        parent: shell.desktop ? desktopShell.pageArea : phoneContent
        anchors.fill: parent

        Repeater {
            model: shell.tabs.length
            delegate: Loader {
                required property int index
                anchors.fill: parent
                active: shell.visited[index]
                visible: index === shell.tab
                sourceComponent: index === 0 ? homeTab : placeholderTab
                onLoaded: if (index > 0) item.label = shell.tabs[index].label
            }
        }
    }

    Component { id: homeTab; HomeScreen {} }
    Component {
        id: placeholderTab
        Item {
            property string label
            Text {
                anchors.centerIn: parent
                text: parent.label
                color: ThemeProvider.textMute
                font.pixelSize: 18
                font.weight: 700
            }
        }
    }

    // Phone layout.
    Item {
        anchors.fill: parent
        visible: !shell.desktop

        Item {
            id: phoneContent
            anchors.fill: parent
            anchors.bottomMargin: bottomBar.height + (shell.hasTrack ? 84 : 0)
        }

        MiniPlayer {
            objectName: "miniPlayer"
            visible: shell.hasTrack
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: bottomBar.top
            anchors.margins: 8
        }

        BottomBar {
            id: bottomBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            tabs: shell.tabs
            current: shell.tab
            onSelected: index => shell.select(index)
        }
    }

    DesktopShell {
        id: desktopShell
        anchors.fill: parent
        visible: shell.desktop
        items: shell.tabs
        index: shell.tab
        onSelect: index => shell.select(index)
    }
}
