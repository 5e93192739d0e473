import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonvira.Appearance
import Sonvira.Service

// Offers a newer build; a mandatory one has no "Позже" and cannot be dismissed. Any way of closing
// other than "Обновить" declines.
Popup {
    id: root
    objectName: "updateOffer"

    property var info: ({ versionName: "", notes: "", mandatory: false })
    property bool accepted: false

    function offer(update) {
        info = update
        accepted = false
        open()
    }

    anchors.centerIn: Overlay.overlay
    width: Math.min(parent ? parent.width - 48 : 320, 360)
    modal: true
    dim: true
    closePolicy: info.mandatory ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    onClosed: AppUpdater.answerOffer(accepted)

    background: Rectangle {
        color: ThemeProvider.surface
        radius: 20
    }

    contentItem: ColumnLayout {
        Accessible.role: Accessible.Dialog
        Accessible.name: "Доступно обновление " + root.info.versionName
        spacing: 12

        Text {
            objectName: "updateOfferTitle"
            Layout.fillWidth: true
            text: "Доступно обновление " + root.info.versionName
            color: ThemeProvider.text
            font.pixelSize: 17
            font.weight: 800
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            text: root.info.notes !== "" ? root.info.notes : "Вышла новая версия sonvira."
            color: ThemeProvider.textMute
            font.pixelSize: 14
            lineHeight: 1.4
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 8
            spacing: 4

            Button {
                objectName: "updateLater"
                visible: !root.info.mandatory
                flat: true
                text: "Позже"
                palette.buttonText: ThemeProvider.textMute
                background: Item {}
                onClicked: root.close()
            }
            Button {
                objectName: "updateNow"
                flat: true
                text: "Обновить"
                font.weight: 700
                palette.buttonText: ThemeProvider.accent
                background: Item {}
                onClicked: {
                    root.accepted = true
                    root.close()
                }
            }
        }
    }
}
