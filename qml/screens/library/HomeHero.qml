import QtQuick
import QtQuick.Window
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Playback
import Sonvira.Service

// The top of the home list: the hero card with the collage, the quick-play buttons and the
// section header with the wave chip (and, on a desktop window, a refresh control).
Column {
    id: root

    required property var model
    signal openPlayer()

    // Plays the list from its first track and opens the player.
    function listen() {
        if (model.count === 0)
            return
        model.play(0)
        openPlayer()
    }

    topPadding: 8

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        height: Math.max(heroText.implicitHeight, collage.height) + 44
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
                color: ThemeProvider.alpha(ThemeProvider.accent, 0.12)
                Text {
                    id: badge
                    textFormat: Text.PlainText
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
                textFormat: Text.PlainText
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
                objectName: "heroCount"
                textFormat: Text.PlainText
                text: root.model.count > 0
                      ? Format.tracks(root.model.count) + " • " + (root.model.savedNote !== "" ? root.model.savedNote : "сейчас")
                      : root.model.loading ? "Загрузка..."
                      : ServiceConnection.offline ? "Нет связи с сервисом" : "Нет треков"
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
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\ue037"
                        font.family: "Material Icons"
                        font.pixelSize: 18
                        color: ThemeProvider.bg
                    }
                    Text {
                        textFormat: Text.PlainText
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
                    onClicked: root.listen()
                }
                PressTarget {
                    name: "Слушать"
                    radius: parent.radius
                    onActivated: root.listen()
                }
            }
        }

        CoverCollage {
            id: collage
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            covers: root.model.collage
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
            onClicked: root.model.playShuffled()
        }
        QuickButton {
            width: quickActions.cell
            icon: "\ue87d"
            label: "Любимые"
            onClicked: PlayerProvider.playFavorites()
        }
        QuickButton {
            width: quickActions.cell
            icon: "\ue03b"
            label: "Очередь"
            onClicked: PlayerProvider.replayQueue()
        }
    }

    Item {
        width: parent.width
        height: titles.implicitHeight + 30

        Column {
            id: titles
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.top: parent.top
            anchors.topMargin: 20
            Text {
                textFormat: Text.PlainText
                text: root.model.recMode ? "Подбор для тебя" : "Популярное"
                color: ThemeProvider.text
                font.pixelSize: 20
                font.weight: 800
                font.letterSpacing: -0.5
            }
            Text {
                textFormat: Text.PlainText
                objectName: "sectionNote"
                text: root.model.savedNote !== "" ? "Сохранённый список — обновится, когда вернётся связь"
                    : root.model.recMode ? "На основе твоих предпочтений" : "Сейчас слушают все"
                color: ThemeProvider.textMute
                font.pixelSize: 12
            }
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: titles.verticalCenter
            spacing: 8

            // A pointer has no pull gesture: wide windows get a refresh control (F5 works too).
            HoverIcon {
                objectName: "refreshButton"
                visible: Window.width > 700
                anchors.verticalCenter: parent.verticalCenter
                boxSize: 34
                iconSize: 20
                icon: root.model.loading ? "" : "\ue5d5"
                tooltip: "Обновить (F5)"
                name: "Обновить"
                onClicked: root.model.reload()

                ProgressRing {
                    anchors.centerIn: parent
                    visible: root.model.loading
                    side: 18
                }
            }

            Rectangle {
                objectName: "recModeChip"
                anchors.verticalCenter: parent.verticalCenter
                width: chipRow.implicitWidth + 24
                height: chipRow.implicitHeight + 16
                radius: ThemeProvider.r(12)
                color: root.model.recMode ? ThemeProvider.accent : ThemeProvider.surface2
                border.width: 1
                border.color: root.model.recMode ? ThemeProvider.accent : ThemeProvider.border
                Behavior on color { ColorAnimation { duration: 200 } }
                Behavior on border.color { ColorAnimation { duration: 200 } }

                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 5
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\ue65f"
                        font.family: "Material Icons"
                        font.pixelSize: 13
                        color: root.model.recMode ? ThemeProvider.bg : ThemeProvider.textDim
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Подбор"
                        font.pixelSize: 13
                        font.weight: 700
                        color: root.model.recMode ? ThemeProvider.bg : ThemeProvider.textDim
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.model.recMode = !root.model.recMode
                }
                PressTarget {
                    name: "Подбор"
                    radius: parent.radius
                    checkable: true
                    checked: root.model.recMode
                    onActivated: root.model.recMode = !root.model.recMode
                }
            }
        }
    }
}
