import QtQuick
import QtQuick.Controls
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Playback

// The sound: the same loudness for every track with its level, and the equaliser's presets and ten
// bands. Each control reads and changes Sound; the desktop player view shows the same card.
SettingsCard {
    id: card

    SettingsRow {
        objectName: "normalizeRow"
        icon: "\ue429"
        label: "Одинаковая громкость"
        subtitle: "Тихие и громкие треки звучат на одном уровне"
        SoundSwitch {
            objectName: "normalizeSwitch"
            name: "Одинаковая громкость"
            checked: Sound.normalize
            onToggled: Sound.normalize = checked
        }
    }
    Column {
        objectName: "levelRow"
        width: parent.width
        visible: Sound.normalize
        bottomPadding: 6
        Item {
            x: 14
            width: parent.width - 28
            height: 22
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: "Уровень"
                font.pixelSize: 13
                font.weight: 600
                color: ThemeProvider.text
            }
            Text {
                objectName: "levelText"
                textFormat: Text.PlainText
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: Math.round(Sound.targetLufs) + " LUFS"
                font.pixelSize: 12
                font.weight: 700
                color: ThemeProvider.accent
            }
        }
        SoundSlider {
            objectName: "levelSlider"
            x: 2
            width: parent.width - 4
            height: 28
            from: -23
            to: -8
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: Sound.targetLufs
            name: "Уровень громкости"
            onMoved: Sound.targetLufs = value
        }
    }
    Divider {}
    SettingsRow {
        icon: "\ue01d"
        label: "Эквалайзер"
        subtitle: Sound.presetNames[Sound.preset]
    }
    Flow {
        objectName: "presets"
        x: 14
        width: parent.width - 28
        spacing: 6
        Repeater {
            model: Sound.presetNames
            delegate: Rectangle {
                id: chip
                required property string modelData
                required property int index
                readonly property bool chosen: Sound.preset === index
                objectName: "preset" + index
                width: chipText.implicitWidth + 20
                height: 28
                radius: 14
                color: chosen ? ThemeProvider.alpha(ThemeProvider.accent, 0.15) : ThemeProvider.surface2
                border.width: 1
                border.color: chosen ? ThemeProvider.alpha(ThemeProvider.accent, 0.4) : ThemeProvider.border
                Text {
                    id: chipText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: chip.modelData
                    font.pixelSize: 12
                    font.weight: 600
                    color: chip.chosen ? ThemeProvider.accent : ThemeProvider.textMute
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Sound.preset = chip.index
                }
                PressTarget {
                    name: chip.modelData
                    radius: chip.radius
                    checkable: true
                    checked: chip.chosen
                    onActivated: Sound.preset = chip.index
                }
            }
        }
    }
    Row {
        objectName: "bands"
        x: 8
        width: parent.width - 16
        topPadding: 10
        bottomPadding: 10
        Repeater {
            model: Sound.bandLabels
            delegate: Column {
                id: band
                required property string modelData
                required property int index
                width: parent.width / 10
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: {
                        const gain = Sound.bands[band.index]
                        return (gain > 0 ? "+" : "") + gain
                    }
                    font.pixelSize: 10
                    font.weight: 700
                    color: Sound.bands[band.index] !== 0 ? ThemeProvider.accent : ThemeProvider.textMute
                }
                SoundSlider {
                    objectName: "band" + band.index
                    anchors.horizontalCenter: parent.horizontalCenter
                    orientation: Qt.Vertical
                    width: 28
                    height: 120
                    from: -Sound.maxBandGain
                    to: Sound.maxBandGain
                    stepSize: 0.5
                    value: Sound.bands[band.index]
                    name: "Полоса " + band.modelData + "Гц"
                    onMoved: Sound.setBand(band.index, value)
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: band.modelData
                    font.pixelSize: 10
                    color: ThemeProvider.textMute
                }
            }
        }
    }
}
