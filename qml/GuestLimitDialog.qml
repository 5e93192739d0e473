import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "widgets"
import Sonvira.Appearance

// Asks a guest to sign in after the 10-second limit stopped a track.
DialogShell {
    id: root
    objectName: "guestLimitDialog"
    title: "Войдите для полного доступа"

    signal signInRequested()

    maxWidth: 340
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    ColumnLayout {
        width: parent.width
        spacing: 12

        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: "Войдите для полного доступа"
            color: ThemeProvider.text
            font.pixelSize: 17
            font.weight: 800
            wrapMode: Text.Wrap
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: "Гостевое прослушивание ограничено 10 секундами на трек.\nЗарегистрируйтесь, чтобы слушать без ограничений."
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
                flat: true
                text: "Позже"
                palette.buttonText: ThemeProvider.textMute
                background: Item {}
                onClicked: root.close()
            }
            Button {
                objectName: "guestSignIn"
                flat: true
                text: "Войти"
                font.weight: 700
                palette.buttonText: ThemeProvider.accent
                background: Item {}
                onClicked: {
                    root.close()
                    root.signInRequested()
                }
            }
        }
    }
}
