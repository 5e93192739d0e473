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

    // The window's height less its margin, the dialog's padding, the title, the buttons and the gaps.
    readonly property real notesRoom: Math.max(48, (parent ? parent.height : 600) - sideMargin - topPadding
                                                   - bottomPadding - heading.height - buttons.height - 12 * 2 - 8)

    ColumnLayout {
        width: parent.width
        spacing: 12

        Text {
            id: heading
            objectName: "updateOfferTitle"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: "Доступно обновление " + root.info.versionName
            color: ThemeProvider.text
            font.pixelSize: 17
            font.weight: 800
            wrapMode: Text.Wrap
        }
        // Long notes scroll within what the window leaves beside the title and the buttons.
        Flickable {
            id: notesArea
            objectName: "updateNotes"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(notes.implicitHeight, root.notesRoom)
            contentHeight: notes.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Text {
                id: notes
                textFormat: Text.PlainText
                width: notesArea.width
                text: root.info.notes !== "" ? root.info.notes : "Вышла новая версия sonvira."
                color: ThemeProvider.textMute
                font.pixelSize: 14
                lineHeight: 1.4
                wrapMode: Text.Wrap
            }
        }
        RowLayout {
            id: buttons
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
