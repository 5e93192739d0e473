import QtQuick
import "../screens/player"
import Sonvira.Appearance
import Sonvira.App
import Sonvira.Playback
import Sonvira.Ui

// The wide-window frame: the sidebar over the left edge, the selected page (or the player view) in
// a rounded panel, the queue panel on the right and the player bar along the bottom. The shell
// hands it the tab state and hosts the pages in its page area.
Rectangle {
    id: root

    property var items: []
    property int index: 0
    // Whether the tab shown has a page pushed over its screen.
    property bool pageShown: false
    signal select(int index)
    signal popPage()

    // Where the shell puts the pages while this frame is shown.
    readonly property alias pageArea: pageArea
    readonly property alias shellState: shellState

    color: ThemeProvider.bg

    DesktopShellState {
        id: shellState
        objectName: "desktopShellState"
        store: SonviraApp.store
        player: PlayerProvider
        onSectionRequested: index => root.select(index)
    }

    DesktopShortcuts {
        active: root.visible
        sections: root.items.length
        shellState: shellState
        onEscapePressed: {
            if (!shellState.playerOpen && root.pageShown)
                root.popPage()
            else
                shellState.escape()
        }
    }

    // First in the keyboard's order, drawn over the panels it widens across.
    Sidebar {
        id: sidebar
        objectName: "sidebar"
        z: 1
        x: 8
        y: 8
        height: mainRow.height
        tabs: root.items
        current: root.index
        onSelected: index => shellState.openSection(index)
    }

    Item {
        id: mainRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: playerBar.top
        anchors.margins: 8

        readonly property bool queueShown: shellState.queueOpen && !shellState.playerOpen

        Panel {
            id: mainPanel
            objectName: "mainPanel"
            x: 80
            width: parent.width - 80 - (mainRow.queueShown ? 8 + queuePanel.width : 0)
            height: parent.height

            CrossFadeLayer {
                objectName: "pageLayer"
                anchors.fill: parent
                shown: !shellState.playerOpen
                enterScale: 1.02

                Text {
                    id: topBar
                    objectName: "topBar"
                    textFormat: Text.PlainText
                    anchors.left: parent.left
                    anchors.right: parent.right
                    height: 60
                    leftPadding: 24
                    rightPadding: 24
                    verticalAlignment: Text.AlignVCenter
                    text: root.items.length > root.index ? root.items[root.index].label : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: ThemeProvider.text
                    font.pixelSize: 22
                    font.weight: 900
                    font.letterSpacing: -0.5
                }
                Item {
                    id: pageArea
                    anchors.top: topBar.bottom
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width, 1100)
                }
            }

            CrossFadeLayer {
                objectName: "playerLayer"
                anchors.fill: parent
                shown: shellState.playerOpen
                enterScale: 0.97

                DesktopPlayerView {
                    anchors.fill: parent
                    showLyrics: shellState.showLyrics
                    onCloseRequested: shellState.playerOpen = false
                    onToggleLyricsRequested: shellState.showLyrics = !shellState.showLyrics
                }
            }
        }

        Panel {
            id: queuePanel
            anchors.right: parent.right
            width: 320
            height: parent.height
            visible: mainRow.queueShown

            QueuePanel {
                anchors.fill: parent
                onCloseRequested: shellState.queueOpen = false
            }
        }
    }

    // The system back action (Alt+← and the mouse's back button) leaves the player view, else the
    // page on top of the tab.
    function back() {
        if (shellState.playerOpen)
            shellState.playerOpen = false
        else
            root.popPage()
    }
    Shortcut {
        sequences: ["Alt+Left", "Back"]
        enabled: root.visible && (shellState.playerOpen || root.pageShown)
        onActivated: root.back()
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        enabled: root.visible && (shellState.playerOpen || root.pageShown)
        onClicked: root.back()
    }

    PlayerBar {
        id: playerBar
        objectName: "playerBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        shellState: shellState
        height: shellState.playerOpen ? 0 : 92
        visible: height > 0
        Behavior on height { NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }
    }
}
