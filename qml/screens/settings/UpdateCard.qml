import QtQuick
import "../../widgets"
import QtQuick.Controls
import Sonvira.Appearance
import Sonvira.Service
import Sonvira.Ui

// The running version and build, and the update check on request (a spinner while it runs).
SettingsCard {
    id: card

    required property SettingsModel settings

    SettingsRow {
        verticalPadding: 12
        icon: "\ue62a"
        label: "Версия " + card.settings.versionText

        Rectangle {
            objectName: "checkUpdate"
            width: Math.max(checkLabel.implicitWidth, 14) + 24
            height: checkLabel.implicitHeight + 16
            radius: 10
            color: ThemeProvider.accent
            Text {
                id: checkLabel
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: !AppUpdater.checking
                text: "Проверить"
                font.pixelSize: 12
                font.weight: 700
                color: ThemeProvider.onAccent
            }
            BusyIndicator {
                anchors.centerIn: parent
                width: 14
                height: 14
                running: AppUpdater.checking
                visible: running
                contentItem: Item {
                    implicitWidth: 14
                    implicitHeight: 14
                    Rectangle {
                        id: ring
                        anchors.fill: parent
                        radius: 7
                        color: "transparent"
                        border.width: 2
                        border.color: ThemeProvider.alpha(ThemeProvider.onAccent, 0.35)
                    }
                    Rectangle {
                        width: 4
                        height: 4
                        radius: 2
                        x: 5
                        y: 0
                        color: ThemeProvider.onAccent
                    }
                    RotationAnimator on rotation {
                        running: AppUpdater.checking
                        from: 0
                        to: 360
                        duration: 900
                        loops: Animation.Infinite
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                enabled: !AppUpdater.checking
                cursorShape: Qt.PointingHandCursor
                onClicked: AppUpdater.startManualCheck()
            }
            PressTarget {
                name: "Проверить обновления"
                radius: parent.radius
                enabled: !AppUpdater.checking
                onActivated: AppUpdater.startManualCheck()
            }
        }
    }
}
