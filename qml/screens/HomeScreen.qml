import QtQuick
import QtQuick.Controls
import "../widgets"
import Sonvira.Appearance
import Sonvira.Playback
import Sonvira.Service
import Sonvira.Ui

// The first tab: greeting, search, the popular list or the wave, and search results.
Item {
    id: screen

    readonly property string greeting: {
        const hour = new Date().getHours()
        if (hour >= 6 && hour <= 11)
            return "Доброе утро \u2600\ufe0f"
        if (hour >= 12 && hour <= 16)
            return "Добрый день 🎵"
        if (hour >= 17 && hour <= 21)
            return "Добрый вечер 🎧"
        return "Ночной режим 🌙"
    }

    HomeModel {
        id: home
        objectName: "homeModel"
        api: ApiService
        player: PlayerProvider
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
            text: screen.greeting
            color: ThemeProvider.textMute
            font.pixelSize: 13
            font.weight: 500
        }
        Text {
            text: "sonvira"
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
            placeholderTextColor: ThemeProvider.textMute
            text: home.searchText
            onTextEdited: home.searchText = text
        }
        Text {
            id: clearButton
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
        }
    }

    ListView {
        id: list
        objectName: "trackList"
        anchors.top: searchBox.bottom
        anchors.topMargin: home.searchMode ? 10 : 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        clip: true
        model: home
        visible: !busy.running
        boundsBehavior: Flickable.DragOverBounds
        delegate: TrackTile {
            required property int index
            required property var model
            readonly property string trackId: model.trackId
            width: ListView.view.width
            track: model.track
            title: model.title
            artist: model.artist
            duration: model.duration
            current: trackId === PlayerProvider.current.id
            onClicked: home.play(index)
        }
        header: Column {
            width: ListView.view.width
            visible: !home.searchMode
            height: home.searchMode ? 0 : implicitHeight
            topPadding: 8

            Rectangle {
                id: hero
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                height: heroText.implicitHeight + 44
                radius: ThemeProvider.r(20)
                color: ThemeProvider.surface
                border.width: 1
                border.color: ThemeProvider.border

                Column {
                    id: heroText
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.right: collage.left
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle {
                        width: badge.implicitWidth + 16
                        height: badge.implicitHeight + 8
                        radius: ThemeProvider.r(6)
                        color: Qt.rgba(ThemeProvider.accent.r, ThemeProvider.accent.g, ThemeProvider.accent.b, 0.12)
                        Text {
                            id: badge
                            anchors.centerIn: parent
                            text: "ПОТОК"
                            color: ThemeProvider.accent
                            font.pixelSize: 10
                            font.weight: 800
                            font.letterSpacing: 1.2
                        }
                    }
                    Item { width: 1; height: 10 }
                    Text {
                        width: parent.width
                        text: "Музыка,\nкоторую слушают"
                        color: ThemeProvider.text
                        font.pixelSize: 22
                        font.weight: 800
                        font.letterSpacing: -0.5
                        lineHeight: 1.15
                    }
                    Item { width: 1; height: 6 }
                    Text {
                        text: home.count > 0 ? home.count + " треков • сейчас" : "Загрузка..."
                        color: ThemeProvider.textMute
                        font.pixelSize: 12
                    }
                    Item { width: 1; height: 16 }
                    Rectangle {
                        objectName: "listenButton"
                        width: listenRow.implicitWidth + 36
                        height: listenRow.implicitHeight + 20
                        radius: ThemeProvider.r(12)
                        color: ThemeProvider.accent
                        Row {
                            id: listenRow
                            anchors.centerIn: parent
                            spacing: 4
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "\ue037"
                                font.family: "Material Icons"
                                font.pixelSize: 18
                                color: ThemeProvider.bg
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Слушать"
                                font.pixelSize: 14
                                font.weight: 700
                                color: ThemeProvider.bg
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: home.play(0)
                        }
                    }
                }

                CoverCollage {
                    id: collage
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    tracks: home.collage
                }
            }

            Item { width: 1; height: 12 }

            Row {
                id: quickActions
                x: 8
                width: parent.width - 16
                spacing: 10
                readonly property real cell: (width - 2 * spacing) / 3
                QuickButton {
                    width: quickActions.cell
                    icon: "\ue043"
                    label: "Случайно"
                    onClicked: home.playShuffled()
                }
                QuickButton {
                    width: quickActions.cell
                    icon: "\ue87d"
                    label: "Любимые"
                    onClicked: if (PlayerProvider.favoriteTracks.length > 0)
                                   PlayerProvider.playList(PlayerProvider.favoriteTracks, 0)
                }
                QuickButton {
                    width: quickActions.cell
                    icon: "\ue03b"
                    label: "Очередь"
                    onClicked: if (PlayerProvider.queue.length > 0)
                                   PlayerProvider.playList(PlayerProvider.queue, PlayerProvider.currentIndex)
                }
            }

            Item {
                id: sectionHeader
                width: parent.width
                height: titles.implicitHeight + 30

                Column {
                    id: titles
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.top: parent.top
                    anchors.topMargin: 20
                    Text {
                        text: home.recMode ? "Подбор для тебя" : "Популярное"
                        color: ThemeProvider.text
                        font.pixelSize: 20
                        font.weight: 800
                        font.letterSpacing: -0.5
                    }
                    Text {
                        text: home.recMode ? "На основе твоих предпочтений" : "Сейчас слушают все"
                        color: ThemeProvider.textMute
                        font.pixelSize: 12
                    }
                }

                Rectangle {
                    id: chip
                    objectName: "recModeChip"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: titles.verticalCenter
                    width: chipRow.implicitWidth + 24
                    height: chipRow.implicitHeight + 16
                    radius: ThemeProvider.r(12)
                    color: home.recMode ? ThemeProvider.accent : ThemeProvider.surface2
                    border.width: home.recMode ? 0 : 1
                    border.color: ThemeProvider.border
                    Behavior on color { ColorAnimation { duration: 200 } }

                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 5
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "\ue65f"
                            font.family: "Material Icons"
                            font.pixelSize: 13
                            color: home.recMode ? ThemeProvider.bg : ThemeProvider.textDim
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Подбор"
                            font.pixelSize: 13
                            font.weight: 700
                            color: home.recMode ? ThemeProvider.bg : ThemeProvider.textDim
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: home.recMode = !home.recMode
                    }
                }
            }
        }
        footer: Item {
            width: ListView.view.width
            height: more.visible ? more.height + 24 : 16
            Rectangle {
                id: more
                visible: home.canLoadMore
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
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\ue5cf"
                        font.family: "Material Icons"
                        font.pixelSize: 18
                        color: ThemeProvider.accent
                    }
                    Text {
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
            }
        }
    }

    BusyIndicator {
        id: busy
        anchors.centerIn: list
        running: home.searchMode ? home.searching : home.loading
    }

    Text {
        anchors.centerIn: list
        visible: !busy.running && home.count === 0
        text: home.searchMode ? "Ничего не найдено" : "Нет треков"
        color: ThemeProvider.textMute
        font.pixelSize: 15
    }

    Shortcut {
        enabled: screen.visible
        sequence: StandardKey.Refresh
        onActivated: home.reload()
    }
}
