import QtQuick
import QtQuick.Controls
import Sonvira.Appearance
import Sonvira.Playback
import Sonvira.Ui

// The volume panel over the whole window, 240 x 56, centred above the chip that opened it and kept
// 8 px inside the window. Moving it sets the volume without touching the mute flag; a tap anywhere
// outside closes it.
Popup {
    id: root

    // Opens above `chip` (an Item); does nothing when the chip is not laid out.
    function openAbove(chip) {
        if (!chip || chip.width <= 0 || !parent)
            return
        const at = chip.mapToItem(parent, 0, 0)
        const pos = PlayerGeometry.volumePanelPosition(at.x, at.y, chip.width, parent.width)
        x = pos.x
        y = pos.y
        slider.value = PlayerProvider.volume
        open()
    }

    objectName: "volumePopup"
    parent: Overlay.overlay
    modal: true
    dim: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: 240
    height: 56
    padding: 0
    Overlay.modal: Item {}

    background: Rectangle {
        color: ThemeProvider.surface
        border.width: 1
        border.color: ThemeProvider.border
        radius: ThemeProvider.r(14)
    }

    contentItem: Row {
        Accessible.role: Accessible.Dialog
        Accessible.name: "Громкость"
        leftPadding: 14
        rightPadding: 14
        spacing: 8
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue04d"
            font.family: "Material Icons"
            font.pixelSize: 16
            color: ThemeProvider.textMute
        }
        Slider {
            id: slider
            objectName: "volumePopupSlider"
            anchors.verticalCenter: parent.verticalCenter
            width: 240 - 28 - 2 * 16 - 2 * 8
            height: 20
            padding: 0
            leftPadding: 5
            rightPadding: 5
            from: 0
            to: 1
            focusPolicy: Qt.NoFocus
            onMoved: PlayerProvider.setVolume(value)
            background: Item {
                x: slider.leftPadding
                width: slider.availableWidth
                height: slider.height
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 2
                    color: ThemeProvider.alpha(ThemeProvider.text, 0.14)
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: slider.visualPosition * parent.width
                    height: 2
                    color: ThemeProvider.accent
                }
            }
            handle: Rectangle {
                x: slider.leftPadding + slider.visualPosition * slider.availableWidth - width / 2
                y: (slider.height - height) / 2
                width: 10
                height: 10
                radius: 5
                color: ThemeProvider.accent
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue050"
            font.family: "Material Icons"
            font.pixelSize: 16
            color: ThemeProvider.textMute
        }
    }
}
