import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "widgets"
import Sonvira.Appearance
import Sonvira.Service

// Offers a newer build; a mandatory one has no "Позже" and cannot be dismissed. Any way of closing
// other than "Обновить" declines.
DialogShell {
    id: root
    objectName: "updateOffer"
    title: "Доступно обновление " + root.info.versionName

    property var info: ({ versionName: "", notes: "", mandatory: false })
    property bool accepted: false

    function offer(update) {
        info = update
        accepted = false
        open()
    }

    maxWidth: 360
    closePolicy: info.mandatory ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: AppUpdater.answerOffer(accepted)

    ColumnLayout {
        width: parent.width
        spacing: 12

        Text {
            objectName: "updateOfferTitle"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: "Доступно обновление " + root.info.versionName
            color: ThemeProvider.text
            font.pixelSize: 17
            font.weight: 800
            wrapMode: Text.Wrap
        }
        Text {
            textFormat: Text.PlainText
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
