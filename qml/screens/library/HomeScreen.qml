import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../../widgets"
import Sonvira.App
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Playback
import Sonvira.Service
import Sonvira.Ui

// The first tab: greeting, search, the popular list or the wave, and search results.
Item {
    id: screen

    readonly property string greeting: clockGreeting.text
    Greeting { id: clockGreeting }

    // Asks the shell to open the full player.
    signal openPlayer()

    HomeModel {
        id: home
        objectName: "homeModel"
        api: ApiService
        player: PlayerProvider
        store: SonviraApp.store
    }

    Column {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        topPadding: 18
        leftPadding: 20
        rightPadding: 20
        bottomPadding: 4
        spacing: 2

        Text {
            textFormat: Text.PlainText
            text: screen.greeting
            color: ThemeProvider.textMute
            font.pixelSize: 13
            font.weight: 500
        }
        // The listener's own name, which the saved sign-in keeps without a connection too.
        Text {
            objectName: "greetingName"
            textFormat: Text.PlainText
            width: header.width - header.leftPadding - header.rightPadding
            elide: Text.ElideRight
            text: SessionState.username !== "" ? SessionState.username : "sonvira"
            color: ThemeProvider.text
            font.pixelSize: 28
            font.weight: 900
            font.letterSpacing: -1
        }
    }

    Rectangle {
        id: searchBox
        anchors.top: header.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        height: 46
        radius: ThemeProvider.r(14)
        color: ThemeProvider.surface2
        border.width: 1
        border.color: ThemeProvider.border

        Text {
            id: searchIcon
            textFormat: Text.PlainText
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue8b6"
            font.family: "Material Icons"
            font.pixelSize: 19
            color: ThemeProvider.textMute
        }
        TextField {
            id: searchField
            objectName: "searchField"
            anchors.left: searchIcon.right
            anchors.leftMargin: 10
            anchors.right: clearButton.visible ? clearButton.left : parent.right
            anchors.rightMargin: clearButton.visible ? 0 : 14
            anchors.verticalCenter: parent.verticalCenter
            background: null
            leftPadding: 0
            color: ThemeProvider.text
            font.pixelSize: 15
            placeholderText: "Поиск треков и артистов"
            Accessible.name: placeholderText
            placeholderTextColor: ThemeProvider.textMute
            text: home.searchText
            onTextEdited: home.searchText = text
        }
        Text {
            id: clearButton
            textFormat: Text.PlainText
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: searchField.text.length > 0
            width: 37
            height: 37
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "\ue5cd"
            font.family: "Material Icons"
            font.pixelSize: 17
            color: ThemeProvider.textMute
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    home.clearSearch()
                    searchField.focus = false
                }
            }
            PressTarget {
                name: "Очистить поиск"
                radius: width / 2
                onActivated: {
                    home.clearSearch()
                    searchField.forceActiveFocus()
                }
            }
        }
    }

    ListView {
        id: list
        objectName: "trackList"
        anchors.top: searchBox.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        // Rows give way to the centred indicator while the shown list loads, unless they are the
        // kept ones, which stay until the new list is there.
        readonly property bool waiting: home.searchMode ? home.searching : home.loading && home.savedNote === ""
        clip: true
        model: waiting ? 0 : home
        boundsBehavior: Flickable.DragOverBounds
        delegate: TrackTile {
            required property var model
            width: ListView.view.width
            track: model.track
            index: model.index
            onActivated: index => home.play(index)
        }
        header: Item {
            width: ListView.view.width
            height: home.searchMode ? 4 : hero.implicitHeight
            HomeHero {
                id: hero
                width: parent.width
                visible: !home.searchMode
                model: home
                onOpenPlayer: screen.openPlayer()
            }
        }
        footer: Item {
            readonly property bool centred: list.waiting || home.count === 0
            width: ListView.view.width
            height: centred ? Math.max(160, list.height - (list.headerItem ? list.headerItem.height : 0))
                  : more.visible ? more.height + 24 : 16

            ProgressRing {
                anchors.centerIn: parent
                visible: list.waiting && !pull.refreshing
                strokeWidth: 2
            }
            Column {
                objectName: "emptyState"
                anchors.centerIn: parent
                visible: !list.waiting && home.count === 0
                spacing: home.searchMode ? 12 : 6
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: home.searchMode ? "\uea76" : "\ue2c1"
                    font.family: "Material Icons"
                    font.pixelSize: home.searchMode ? 48 : 30
                    color: ThemeProvider.alpha(ThemeProvider.text, home.searchMode ? 0.3 : 0.25)
                }
                Text {
                    objectName: "emptyText"
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: !ServiceConnection.offline ? (home.searchMode ? "Ничего не найдено" : "Нет треков")
                        : home.searchMode ? "Поиск работает только при связи с сервисом"
                        : "Список появится, когда вернётся связь"
                    color: ThemeProvider.textMute
                    font.pixelSize: 15
                }
                // Only the phone's layout is pulled; a desktop window has its refresh control and F5.
                Text {
                    objectName: "pullHint"
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: !home.searchMode && !ServiceConnection.offline && Window.width <= 700
                    topPadding: -2
                    text: "Потяни вниз чтобы обновить"
                    color: ThemeProvider.alpha(ThemeProvider.text, 0.5)
                    font.pixelSize: 12
                }
            }

            Rectangle {
                id: more
                objectName: "loadMoreButton"
                visible: home.canLoadMore && !parent.centred
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                anchors.top: parent.top
                anchors.topMargin: 4
                height: moreRow.implicitHeight + 26
                radius: ThemeProvider.r(14)
                color: ThemeProvider.surface2
                border.width: 1
                border.color: ThemeProvider.border
                Row {
                    id: moreRow
                    anchors.centerIn: parent
                    spacing: 6
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\ue5cf"
                        font.family: "Material Icons"
                        font.pixelSize: 18
                        color: ThemeProvider.accent
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Ещё 10 треков"
                        font.pixelSize: 14
                        font.weight: 700
                        color: ThemeProvider.accent
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: home.loadMore()
                }
                PressTarget {
                    name: "Ещё 10 треков"
                    radius: more.radius
                    onActivated: home.loadMore()
                }
            }
        }

        // Pull to refresh: a pull past the threshold reloads the shown home list; the
        // indicator stays until that load ends.
        onDragEnded: if (!home.searchMode && verticalOvershoot < -pull.threshold) pull.start()
    }

    Rectangle {
        id: pull
        objectName: "pullIndicator"

        readonly property real threshold: 72
        property bool refreshing: false
        readonly property real pulled: Math.min(1, -list.verticalOvershoot / threshold)

        function start() {
            refreshing = true
            home.reload()
        }

        anchors.horizontalCenter: list.horizontalCenter
        y: list.y + (refreshing ? 16 : Math.max(-height, -list.verticalOvershoot - height))
        visible: !home.searchMode && (refreshing || list.verticalOvershoot < 0)
        width: 36
        height: 36
        radius: 18
        color: ThemeProvider.surface
        border.width: 1
        border.color: ThemeProvider.border

        ProgressRing {
            anchors.centerIn: parent
            side: 22
            strokeWidth: 2.5
            visible: pull.refreshing
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: !pull.refreshing
            rotation: pull.pulled * 270
            opacity: pull.pulled
            text: "\ue5d5"
            font.family: "Material Icons"
            font.pixelSize: 20
            color: ThemeProvider.accent
        }
        Connections {
            target: home
            function onLoadingChanged() {
                if (!home.loading)
                    pull.refreshing = false
            }
        }
    }

    Shortcut {
        enabled: screen.visible
        sequence: StandardKey.Refresh
        onActivated: home.reload()
    }
}
