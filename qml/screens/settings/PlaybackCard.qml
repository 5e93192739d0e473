import QtQuick
import QtQuick.Controls
import Sonvira.Appearance
import Sonvira.Playback
import Sonvira.Ui

// Shuffle, repeat and volume: each control reads and changes the player.
SettingsCard {
    id: card

    required property SettingsModel settings
    readonly property int repeat: PlayerProvider.repeatMode
    readonly property bool repeatOn: repeat !== PlayerProvider.RepeatMode.Off

    SettingsRow {
        objectName: "shuffleRow"
        icon: "\ue043"
        iconColor: PlayerProvider.shuffle ? ThemeProvider.accent : ThemeProvider.textMute
        label: "Перемешать"
        Switch {
            id: shuffleSwitch
            objectName: "shuffleSwitch"
            scale: 0.85
            padding: 0
            checked: PlayerProvider.shuffle
            onToggled: PlayerProvider.toggleShuffle()
            indicator: Rectangle {
                implicitWidth: 40
                implicitHeight: 22
                radius: 11
                color: shuffleSwitch.checked ? ThemeProvider.alpha(ThemeProvider.accent, 0.3)
                                             : ThemeProvider.surface2
                Rectangle {
                    x: shuffleSwitch.checked ? parent.width - width - 3 : 3
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    radius: 8
                    color: shuffleSwitch.checked ? ThemeProvider.accent : ThemeProvider.textMute
                    Behavior on x { NumberAnimation { duration: 120 } }
                }
            }
        }
    }
    Divider {}
    SettingsRow {
        objectName: "repeatRow"
        icon: card.repeat === PlayerProvider.RepeatMode.One ? "\ue041" : "\ue040"
        iconColor: card.repeatOn ? ThemeProvider.accent : ThemeProvider.textMute
        slashed: !card.repeatOn
        label: "Повтор"
        tappable: true
        onTapped: PlayerProvider.toggleRepeat()

        Rectangle {
            id: badge
            objectName: "repeatBadge"
            width: badgeText.implicitWidth + 20
            height: badgeText.implicitHeight + 8
            radius: 8
            color: card.repeatOn ? ThemeProvider.alpha(ThemeProvider.accent, 0.12) : ThemeProvider.surface2
            border.width: 1
            border.color: card.repeatOn ? ThemeProvider.alpha(ThemeProvider.accent, 0.3) : ThemeProvider.border
            Text {
                id: badgeText
                objectName: "repeatBadgeText"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: card.repeat === PlayerProvider.RepeatMode.All ? "Все" : card.repeat === PlayerProvider.RepeatMode.One ? "Один" : "Выкл"
                font.pixelSize: 12
                font.weight: 700
                color: card.repeatOn ? ThemeProvider.accent : ThemeProvider.textMute
            }
        }
    }
    Divider {}
    Column {
        objectName: "volumeRow"
        width: parent.width
        topPadding: 10
        bottomPadding: 4
        Item {
            x: 14
            width: parent.width - 28
            height: 22
            Text {
                id: volumeIcon
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: "\ue050"
                font.family: "Material Icons"
                font.pixelSize: 18
                color: ThemeProvider.textMute
            }
            Text {
                textFormat: Text.PlainText
                anchors.left: volumeIcon.right
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: "Громкость"
                font.pixelSize: 13
                font.weight: 600
                color: ThemeProvider.text
            }
            Text {
                objectName: "volumePercent"
                textFormat: Text.PlainText
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: card.settings.volumeText
                font.pixelSize: 12
                font.weight: 700
                color: ThemeProvider.accent
            }
        }
        Slider {
            id: volume
            objectName: "volumeSlider"
            x: 2
            width: parent.width - 4
            height: 28
            from: 0
            to: 1
            value: PlayerProvider.volume
            onMoved: PlayerProvider.setVolume(value)
            background: Item {
                x: volume.leftPadding
                width: volume.availableWidth
                height: volume.height
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 2.5
                    radius: 1.25
                    color: ThemeProvider.alpha(ThemeProvider.text, 0.1)
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: volume.visualPosition * parent.width
                    height: 2.5
                    radius: 1.25
                    color: ThemeProvider.accent
                }
            }
            handle: Item {
                x: volume.leftPadding + volume.visualPosition * volume.availableWidth - 12
                y: (volume.height - 24) / 2
                width: 24
                height: 24
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    visible: volume.pressed
                    color: ThemeProvider.alpha(ThemeProvider.accent, 0.15)
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 11
                    height: 11
                    radius: 5.5
                    color: ThemeProvider.accent
                }
            }
        }
    }
}
