import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Playback
import Sonvira.Service
import Sonvira.Ui

// The full player's top row: close (or the search's cross), the mark with "Сейчас играет", search
// and options. The search opens in place under the row; while it is open its field keeps the
// keyboard unless another control took it on purpose, and Escape closes it.
Item {
    id: root

    signal closeRequested()
    signal optionsRequested()

    property bool searchOpen: false

    function openSearch() {
        searchOpen = true
        firstFocus.restart()
    }
    function closeSearch() {
        searchOpen = false
        search.clear()
        field.text = ""
        field.focus = false
    }

    PlayerSearchModel { id: search; objectName: "playerSearch"; api: ApiService; player: PlayerProvider }

    implicitHeight: row.height + 16 + bar.height

    // The field takes the keyboard 80 ms after opening, and again 100 ms later.
    Timer { id: firstFocus; interval: 80; onTriggered: { field.forceActiveFocus(); secondFocus.restart() } }
    Timer { id: secondFocus; interval: 100; onTriggered: if (root.searchOpen) field.forceActiveFocus() }
    // Focus lost to nothing (a tap on the page) comes back after 50 ms; focus taken by another
    // field or control stays there, so the keyboard is never trapped.
    Timer {
        id: refocus
        interval: 50
        onTriggered: {
            const holder = root.Window.activeFocusItem
            if (root.searchOpen && !field.activeFocus && (holder === null || holder === root.Window.contentItem))
                field.forceActiveFocus()
        }
    }

    component HeaderBox: Rectangle {
        id: box
        property string icon
        property real iconSize: 22
        signal tapped()
        width: 36
        height: 36
        radius: ThemeProvider.r(12)
        color: ThemeProvider.surface
        border.width: 1
        border.color: ThemeProvider.border
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: box.icon
            font.family: "Material Icons"
            font.pixelSize: box.iconSize
            color: ThemeProvider.textDim
        }
    }

    Item {
        id: row
        x: 16
        y: 12
        width: parent.width - 32
        height: 48

        Item {
            width: 48
            height: 48
            HeaderBox {
                objectName: "playerClose"
                anchors.centerIn: parent
                icon: root.searchOpen ? "\ue5cd" : "\ue313"
            }
            MouseArea { anchors.fill: parent; onClicked: root.searchOpen ? root.closeSearch() : root.closeRequested() }
            PressTarget {
                name: root.searchOpen ? "Закрыть поиск" : "Свернуть плеер"
                onActivated: root.searchOpen ? root.closeSearch() : root.closeRequested()
            }
        }

        Row {
            anchors.centerIn: parent
            spacing: 6
            opacity: root.searchOpen ? 0 : 1
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                radius: ThemeProvider.r(6)
                color: ThemeProvider.accent
                SonviraLogo {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    color: ThemeProvider.bg
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    textFormat: Text.PlainText
                    text: "sonvira"
                    font.pixelSize: 15
                    font.weight: 900
                    font.letterSpacing: -0.5
                    color: ThemeProvider.text
                }
                Text {
                    textFormat: Text.PlainText
                    text: "Сейчас играет"
                    font.pixelSize: 10
                    font.weight: 500
                    font.letterSpacing: 0.3
                    color: ThemeProvider.textMute
                }
            }
        }

        Row {
            anchors.right: parent.right
            opacity: root.searchOpen ? 0 : 1
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 180 } }
            Item {
                width: 44
                height: 48
                HeaderBox { objectName: "playerSearchOpen"; anchors.centerIn: parent; icon: "\ue8b6"; iconSize: 20 }
                MouseArea { anchors.fill: parent; onClicked: root.openSearch() }
                PressTarget {
                    name: "Поиск"
                    onActivated: root.openSearch()
                }
            }
            Item {
                width: 44
                height: 48
                HeaderBox { objectName: "playerOptionsOpen"; anchors.centerIn: parent; icon: "\ue5d3"; iconSize: 20 }
                MouseArea { anchors.fill: parent; onClicked: root.optionsRequested() }
                PressTarget {
                    name: "Действия с треком"
                    onActivated: root.optionsRequested()
                }
            }
        }
    }

    Item {
        id: bar
        anchors.top: row.bottom
        anchors.topMargin: 4
        width: parent.width
        height: root.searchOpen ? barContent.implicitHeight : 0
        clip: true
        Behavior on height { NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }

        Column {
            id: barContent
            width: parent.width
            Rectangle {
                x: 16
                width: parent.width - 32
                height: 44
                radius: ThemeProvider.r(14)
                color: ThemeProvider.surface
                border.width: 1
                border.color: ThemeProvider.border
                Text {
                    id: searchIcon
                    textFormat: Text.PlainText
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\ue8b6"
                    font.family: "Material Icons"
                    font.pixelSize: 18
                    color: ThemeProvider.textMute
                }
                TextInput {
                    id: field
                    objectName: "playerSearchField"
                    anchors.left: searchIcon.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.rightMargin: search.searching ? 12 + 16 + 8 : 12
                    anchors.verticalCenter: parent.verticalCenter
                    clip: true
                    font.pixelSize: 14
                    font.weight: 500
                    color: ThemeProvider.text
                    selectionColor: ThemeProvider.accentSoft
                    onTextEdited: search.text = text
                    onAccepted: search.searchNow()
                    onActiveFocusChanged: if (!activeFocus && root.searchOpen) refocus.restart()
                    Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Escape
                    Keys.onEscapePressed: root.closeSearch()
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        visible: field.text === ""
                        text: "Найти трек..."
                        font: field.font
                        color: ThemeProvider.textMute
                    }
                }
                ProgressRing {
                    id: spinner
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    side: 16
                    strokeWidth: 2
                    visible: search.searching
                }
            }
            Item { width: 1; height: 8 }
            Rectangle {
                x: 16
                width: parent.width - 32
                visible: search.count > 0
                height: visible ? Math.min(240, results.contentHeight + 12) : 0
                radius: ThemeProvider.r(14)
                color: ThemeProvider.surface
                border.width: 1
                border.color: ThemeProvider.border
                ListView {
                    id: results
                    objectName: "playerSearchResults"
                    anchors.fill: parent
                    anchors.topMargin: 6
                    anchors.bottomMargin: 6
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: search
                    delegate: TrackRow {
                        id: result
                        objectName: "playerSearchResult"
                        required index
                        required title
                        required artist
                        required property string duration
                        width: results.width
                        height: Math.max(38, titles.implicitHeight) + 18
                        Rectangle {
                            id: note
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: 38
                            height: 38
                            radius: ThemeProvider.r(8)
                            color: ThemeProvider.surface2
                            Text {
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: "\ue405"
                                font.family: "Material Icons"
                                font.pixelSize: 18
                                color: ThemeProvider.textMute
                            }
                        }
                        Column {
                            id: titles
                            anchors.left: note.right
                            anchors.leftMargin: 10
                            anchors.right: length.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                textFormat: Text.PlainText
                                width: parent.width
                                text: result.title
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: 13.5 * ThemeProvider.fontSize
                                font.weight: 700
                                color: ThemeProvider.text
                            }
                            Text {
                                textFormat: Text.PlainText
                                width: parent.width
                                visible: ThemeProvider.showArtist && result.artist !== ""
                                text: result.artist
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: 11.5 * ThemeProvider.fontSize
                                color: ThemeProvider.textMute
                            }
                        }
                        Text {
                            id: length
                            textFormat: Text.PlainText
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            text: result.duration
                            font.pixelSize: 11
                            color: ThemeProvider.textMute
                        }
                        onActivated: index => {
                            search.play(index)
                            root.closeSearch()
                        }
                    }
                }
            }
            Item { width: 1; height: 8; visible: search.count > 0 }
        }
    }
}
