import QtQuick
import Sonvira.Appearance

// The wide-window frame: the sidebar over the left edge, the selected page in a rounded panel,
// and the player bar along the bottom. The shell hands it the tab state and its page area.
Item {
    id: root

    property var items: []
    property int index: 0
    signal select(int index)

    // Where the shell puts the pages while this frame is shown.
    readonly property alias pageArea: panel

    Rectangle {
        id: panel
        anchors.fill: parent
        anchors.margins: 8
        anchors.leftMargin: 88
        anchors.bottomMargin: playerBar.height + 8
        radius: ThemeProvider.r(12)
        color: ThemeProvider.surface
        clip: true
    }

    Sidebar {
        objectName: "sidebar"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: playerBar.top
        anchors.margins: 8
        tabs: root.items
        current: root.index
        onSelected: index => root.select(index)
    }

    DesktopShortcuts {
        active: root.visible
        sections: root.items.length
        onSectionRequested: index => root.select(index)
    }

    PlayerBar {
        id: playerBar
        objectName: "playerBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
