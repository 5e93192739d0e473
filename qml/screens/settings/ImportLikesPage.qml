import QtQuick
import QtQuick.Controls
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Library
import Sonvira.Service
import Sonvira.Ui
import "../../widgets"

// Moves the listener's Yandex Music likes into the favourites: the token goes to the service, whose
// job is followed until it ends. This build has no embedded browser, so the token is pasted by hand.
// The polling ends with the page.
Rectangle {
    id: page
    objectName: "importPage"

    readonly property bool running: model.running

    // On the desktop the page takes the panel's colour and shape.
    color: Window.width > 700 ? "transparent" : ThemeProvider.bg

    ImportModel {
        id: model
        objectName: "importModel"
        api: ApiService
        session: SessionState
        likes: LikeService
        onJobStarted: token.clear()
    }

    Item {
        id: bar
        width: parent.width
        height: 56
        IconButton {
            id: back
            objectName: "importBack"
            anchors.verticalCenter: parent.verticalCenter
            icon: "\ue5c4"
            name: "Назад"
            color: ThemeProvider.text
            onClicked: page.StackView.view.pop()
        }
        Text {
            textFormat: Text.PlainText
            anchors.left: back.right
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: "Импорт из Яндекс Музыки"
            elide: Text.ElideRight
            font.pixelSize: 18
            font.weight: 800
            color: ThemeProvider.text
        }
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds

        // One column, centred on the desktop.
        Column {
            id: column
            readonly property real contentWidth: Math.min(parent.width - 32, 640)
            x: Window.width > 700 ? (parent.width - contentWidth) / 2 : 16
            y: 8
            width: Window.width > 700 ? contentWidth : parent.width - 32

            Text {
                textFormat: Text.PlainText
                width: column.contentWidth
                text: "Войдите в Яндекс Музыку, и ваши лайки перенесутся в избранное sonvira. Треки ищутся в каталоге, а сохраняются одним пакетом."
                wrapMode: Text.WordWrap
                lineHeight: 1.45
                font.pixelSize: 13
                color: ThemeProvider.textMute
            }

            Item { width: 1; height: 20; visible: model.phase !== ImportModel.Idle }
            Rectangle {
                objectName: "importStatus"
                visible: model.phase !== ImportModel.Idle
                width: column.contentWidth
                height: statusColumn.implicitHeight + 28
                radius: 14
                color: ThemeProvider.surface
                border.width: 1
                border.color: ThemeProvider.border
                Column {
                    id: statusColumn
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 10
                    Text {
                        objectName: "importMessage"
                        textFormat: Text.PlainText
                        width: parent.width
                        text: model.message
                        wrapMode: Text.WordWrap
                        font.pixelSize: 14
                        font.weight: 600
                        color: model.phase === ImportModel.Error ? "#E5484D"
                             : model.phase === ImportModel.Done ? ThemeProvider.accent
                             : ThemeProvider.textDim
                    }
                    Rectangle {
                        objectName: "importBar"
                        visible: model.running
                        width: parent.width
                        height: model.total > 0 ? 4 : 3
                        radius: height
                        color: ThemeProvider.alpha(ThemeProvider.text, 0.1)
                        clip: true
                        Rectangle {
                            visible: model.total > 0
                            width: parent.width * Math.min(1, model.done / Math.max(1, model.total))
                            height: parent.height
                            radius: parent.radius
                            color: ThemeProvider.accent
                        }
                        Rectangle {
                            visible: model.total === 0
                            width: parent.width * 0.3
                            height: parent.height
                            radius: parent.radius
                            color: ThemeProvider.accent
                            NumberAnimation on x {
                                running: model.running && model.total === 0
                                from: -page.width * 0.3
                                to: page.width
                                duration: 1200
                                loops: Animation.Infinite
                            }
                        }
                    }
                    Text {
                        objectName: "importCounts"
                        textFormat: Text.PlainText
                        visible: model.running && model.total > 0
                        text: model.counts
                        font.pixelSize: 12
                        color: ThemeProvider.textMute
                    }
                }
            }

            Item { width: 1; height: 28 }
            Text {
                textFormat: Text.PlainText
                width: column.contentWidth
                text: "Вставьте access_token из Яндекс Музыки: вход через браузер в этой версии недоступен."
                wrapMode: Text.WordWrap
                font.pixelSize: 12
                color: ThemeProvider.textMute
            }
            Item { width: 1; height: 8 }
            TextField {
                id: token
                objectName: "importToken"
                width: column.contentWidth
                placeholderText: "access_token"
                echoMode: TextInput.Password
                passwordCharacter: "•"
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                enabled: !model.running
                font.pixelSize: 13
                color: ThemeProvider.text
                placeholderTextColor: ThemeProvider.textMute
                leftPadding: 14
                rightPadding: 14
                topPadding: 14
                bottomPadding: 14
                background: Rectangle {
                    radius: 12
                    color: ThemeProvider.surface
                    border.width: 1
                    border.color: token.activeFocus ? ThemeProvider.borderHi : ThemeProvider.border
                }
                onAccepted: model.importByToken(text)
            }
            Item { width: 1; height: 10 }
            Rectangle {
                objectName: "importByToken"
                width: column.contentWidth
                height: importLabel.implicitHeight + 28
                radius: 14
                color: "transparent"
                border.width: 1
                border.color: ThemeProvider.accent
                opacity: model.running ? 0.5 : 1
                Text {
                    id: importLabel
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: "Импортировать по токену"
                    font.pixelSize: 14
                    font.weight: 800
                    color: ThemeProvider.accent
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: !model.running
                    cursorShape: Qt.PointingHandCursor
                    onClicked: model.importByToken(token.text)
                }
                PressTarget {
                    name: "Импортировать по токену"
                    radius: parent.radius
                    enabled: !model.running
                    onActivated: model.importByToken(token.text)
                }
            }
        }
    }
}
