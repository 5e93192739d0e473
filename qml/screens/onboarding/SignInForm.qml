import QtQuick
import QtQuick.Controls
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Service
import Sonvira.Ui

// The profile tab's sign-in and registration form.
Item {
    id: root
    objectName: "signInForm"

    SignInModel {
        id: form
        objectName: "signInModel"
        api: ApiService
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 14

        Text {
            textFormat: Text.PlainText
            text: form.registering ? "Регистрация" : "Вход"
            color: ThemeProvider.text
            font.pixelSize: 28
            font.weight: 900
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.WordWrap
            text: form.registering ? "Создайте аккаунт для полного доступа" : "Войдите, чтобы слушать без ограничений"
            color: ThemeProvider.textDim
            font.pixelSize: 14
            bottomPadding: 10
        }

        AuthField {
            objectName: "signInUser"
            width: parent.width
            icon: "\ue7fd"
            hint: "Имя пользователя"
            text: form.username
            onEdited: value => form.username = value
            onAccepted: form.submit()
        }
        AuthField {
            objectName: "signInPassword"
            width: parent.width
            icon: "\ue897"
            hint: "Пароль"
            password: true
            text: form.password
            onEdited: value => form.password = value
            onAccepted: form.submit()
        }

        Rectangle {
            visible: form.error !== ""
            width: parent.width
            height: errorText.implicitHeight + 24
            radius: 12
            color: Qt.rgba(0.9, 0.2, 0.2, 0.12)
            border.width: 1
            border.color: Qt.rgba(0.9, 0.2, 0.2, 0.4)
            Row {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    text: "\ue000" // error
                    font.family: "Material Icons"
                    font.pixelSize: 18
                    color: "#e53935"
                }
                Text {
                    id: errorText
                    objectName: "signInError"
                    textFormat: Text.PlainText
                    width: parent.width - 26
                    wrapMode: Text.WordWrap
                    text: form.error
                    color: "#e53935"
                    font.pixelSize: 14
                }
            }
        }

        Rectangle {
            objectName: "signInButton"
            width: parent.width
            height: 50
            radius: 16
            color: ThemeProvider.accent
            opacity: form.busy ? 0.5 : 1
            Behavior on opacity { NumberAnimation { duration: 200 } }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: !form.busy
                text: form.registering ? "Создать аккаунт" : "Войти"
                color: ThemeProvider.onAccent
                font.pixelSize: 15
                font.weight: 800
            }
            ProgressRing {
                anchors.centerIn: parent
                visible: form.busy
                side: 20
                color: ThemeProvider.onAccent
            }
            MouseArea {
                anchors.fill: parent
                enabled: !form.busy
                cursorShape: Qt.PointingHandCursor
                onClicked: form.submit()
            }
            PressTarget {
                name: form.registering ? "Создать аккаунт" : "Войти"
                radius: parent.radius
                enabled: !form.busy
                onActivated: form.submit()
            }
        }

        Text {
            objectName: "signInSwitch"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.StyledText
            text: (form.registering ? "Уже есть аккаунт? " : "Нет аккаунта? ")
                  + "<font color=\"" + ThemeProvider.accent + "\"><b>"
                  + (form.registering ? "Войти" : "Зарегистрироваться") + "</b></font>"
            color: ThemeProvider.textDim
            font.pixelSize: 14
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                cursorShape: Qt.PointingHandCursor
                onClicked: form.switchMode()
            }
            PressTarget {
                role: Accessible.Link
                name: form.registering ? "Войти" : "Зарегистрироваться"
                onActivated: form.switchMode()
            }
        }
    }

    // An input of the form: an icon, the hint, an accent frame while focused.
    component AuthField: Rectangle {
        id: field
        property alias text: input.text
        property string hint
        property string icon
        property bool password: false
        signal edited(string value)
        signal accepted()
        height: 52
        radius: 14
        color: ThemeProvider.surface
        border.width: input.activeFocus ? 1.5 : 1
        border.color: input.activeFocus ? ThemeProvider.accent : ThemeProvider.border
        Text {
            id: glyph
            textFormat: Text.PlainText
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            text: field.icon
            font.family: "Material Icons"
            font.pixelSize: 20
            color: ThemeProvider.textMute
        }
        TextField {
            id: input
            anchors.left: glyph.right
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 10
            rightPadding: 14
            font.pixelSize: 15
            color: ThemeProvider.text
            placeholderText: field.hint
            placeholderTextColor: ThemeProvider.textMute
            echoMode: field.password ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            inputMethodHints: field.password ? Qt.ImhHiddenText | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                                             : Qt.ImhNoAutoUppercase
            background: null
            onTextEdited: field.edited(text)
            onAccepted: field.accepted()
        }
    }
}
