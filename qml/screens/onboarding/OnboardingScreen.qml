import QtQuick
import QtQuick.Controls
import "../../widgets"
import Sonvira.App
import Sonvira.Appearance
import Sonvira.Service
import Sonvira.Ui

// The wizard for a listener who is not signed in: greeting, name and account, e-mailed code,
// sign-in, welcome.
Rectangle {
    id: screen

    color: ThemeProvider.bg
    // The welcome after the e-mailed code plays before the shell takes over.
    readonly property bool welcoming: model.welcoming

    PointerFocusReset {}

    OnboardingModel {
        id: model
        objectName: "onboardingModel"
        api: ApiService
    }
    // The guest-limit dialog's "Войти".
    Connections {
        target: SonviraApp
        function onSignInRequested() { model.go(OnboardingModel.Login) }
    }

    component Title: Text {
        textFormat: Text.PlainText
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: ThemeProvider.text
        font.pixelSize: 28
        font.weight: 900
        font.letterSpacing: -0.8
    }
    component Subtitle: Text {
        textFormat: Text.PlainText
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: ThemeProvider.textMute
        font.pixelSize: 14
        lineHeight: 1.45
    }
    component ErrorText: Text {
        textFormat: Text.PlainText
        width: parent ? parent.width : 0
        visible: model.error !== ""
        topPadding: 12
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: model.error
        color: "#ff5d6c"
        font.pixelSize: 13
    }
    component Gap: Item { width: 1 }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, steps.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Item {
            id: steps
            width: Math.min(scroller.width - 52, 420)
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.height - implicitHeight) / 2)
            implicitHeight: {
                switch (model.step) {
                case OnboardingModel.Hello: return hello.implicitHeight
                case OnboardingModel.Name: return name.implicitHeight
                case OnboardingModel.Code: return code.implicitHeight
                case OnboardingModel.Login: return login.implicitHeight
                default: return done.implicitHeight
                }
            }

            OnboardingStep {
                id: hello
                width: parent.width
                current: model.step === OnboardingModel.Hello

                Item {
                    width: parent.width
                    height: 90
                    SonviraLogo {
                        id: helloLogo
                        anchors.centerIn: parent
                        width: 90
                        height: 90
                        color: ThemeProvider.accent
                        scale: 0.5
                        NumberAnimation on scale {
                            running: hello.current
                            from: 0.5; to: 1; duration: 800; easing.type: Easing.OutElastic
                        }
                    }
                }
                Gap { height: 30 }
                Title { text: "Давай познакомимся" }
                Gap { height: 10 }
                Subtitle { text: "sonvira — твоя музыка без границ.\nПара шагов, и она твоя." }
                Gap { height: 36 }
                MainButton {
                    width: parent.width
                    text: "Приступить"
                    objectName: "startButton"
                    onClicked: model.go(OnboardingModel.Name)
                }
                Gap { height: 16 }
                TextLink {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "У меня уже есть аккаунт"
                    objectName: "haveAccountLink"
                    font.underline: true
                    onClicked: model.go(OnboardingModel.Login)
                }
            }

            OnboardingStep {
                id: name
                width: parent.width
                current: model.step === OnboardingModel.Name

                Title { text: model.nameDone ? "Приятно, " + model.displayName + "!" : "Как тебя зовут?" }
                Gap { height: 10 }
                Subtitle {
                    text: model.nameDone ? "Придумай логин, почту и пароль. На почту придёт код."
                                         : "Так тебя будут видеть другие слушатели."
                }
                Gap { height: 28 }
                OnboardingField {
                    width: parent.width
                    hint: "Имя"
                    objectName: "nameField"
                    enabled: !model.nameDone
                    valid: model.nameValid
                    text: model.name
                    onEdited: (text) => model.name = text
                    onAccepted: {
                        model.confirmName()
                        if (model.nameDone)
                            userField.takeFocus()
                    }
                }
                Gap { height: 14 }
                MainButton {
                    width: parent.width
                    visible: !model.nameDone
                    text: "Далее"
                    objectName: "nextButton"
                    active: model.nameValid
                    onClicked: model.confirmName()
                }
                Gap { height: model.nameDone ? 0 : 16 }
                TextLink {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: !model.nameDone
                    text: "Назад"
                    onClicked: model.go(OnboardingModel.Hello)
                }

                // The account fields grow into view once the name is confirmed.
                Item {
                    id: accountBox
                    width: parent.width
                    height: model.nameDone ? accountFields.implicitHeight : 0
                    clip: true
                    Behavior on height { NumberAnimation { duration: 450; easing.type: Easing.OutCubic } }

                    Column {
                        id: accountFields
                        width: parent.width
                        spacing: 14
                        opacity: model.nameDone ? 1 : 0
                        transform: Translate { y: model.nameDone ? 0 : 28; Behavior on y { NumberAnimation { duration: 550; easing.type: Easing.OutCubic } } }
                        Behavior on opacity { NumberAnimation { duration: 550; easing.type: Easing.OutCubic } }

                        OnboardingField {
                            id: userField
                            width: parent.width
                            hint: "Юзернейм (от 3 символов)"
                            objectName: "userField"
                            valid: model.userValid
                            text: model.user
                            onEdited: (text) => model.user = text
                            onAccepted: model.registerAccount()
                        }
                        OnboardingField {
                            width: parent.width
                            hint: "Почта"
                            objectName: "emailField"
                            inputHints: Qt.ImhEmailCharactersOnly
                            valid: model.emailValid
                            text: model.email
                            onEdited: (text) => model.email = text
                            onAccepted: model.registerAccount()
                        }
                        OnboardingField {
                            width: parent.width
                            hint: "Пароль (от 4 символов)"
                            objectName: "passwordField"
                            password: true
                            valid: model.passwordValid
                            text: model.password
                            onEdited: (text) => model.password = text
                            onAccepted: model.registerAccount()
                        }
                        ErrorText {}
                        MainButton {
                            width: parent.width
                            text: model.busy ? "Отправляю код…" : "Получить код на почту"
                            objectName: "registerButton"
                            active: model.accountValid && !model.busy
                            onClicked: model.registerAccount()
                        }
                    }
                }
            }

            OnboardingStep {
                id: code
                width: parent.width
                current: model.step === OnboardingModel.Code

                Title { text: "Введите код" }
                Gap { height: 10 }
                Subtitle { text: "Отправили 6 цифр на\n" + model.emailShown }
                Gap { height: 28 }
                Item {
                    width: parent.width
                    height: codeInput.implicitHeight

                    SoftGlow {
                        anchors.centerIn: codeFrame
                        width: codeFrame.width + 80
                        height: codeFrame.height + 80
                        shapeWidth: codeFrame.width
                        shapeHeight: codeFrame.height
                        cornerRadius: 18
                        blur: 24
                        color: ThemeProvider.alpha(ThemeProvider.accent, 0.35)
                        opacity: model.codeValid ? 1 : 0
                        visible: opacity > 0 // not painted while it cannot be seen
                        Behavior on opacity { NumberAnimation { duration: 300 } }
                    }
                    Rectangle {
                        id: codeFrame
                        anchors.fill: parent
                        radius: 18
                        color: ThemeProvider.surface
                        border.width: 2
                        border.color: model.codeValid ? ThemeProvider.accent : ThemeProvider.border
                        Behavior on border.color { ColorAnimation { duration: 300 } }
                    }
                    TextField {
                        id: codeInput
                        objectName: "codeField"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        topPadding: 16
                        bottomPadding: 16
                        horizontalAlignment: TextInput.AlignHCenter
                        font.pixelSize: 30
                        font.weight: 800
                        font.letterSpacing: 12
                        color: ThemeProvider.text
                        placeholderText: "······"
                        placeholderTextColor: ThemeProvider.textMute
                        inputMethodHints: Qt.ImhDigitsOnly
                        maximumLength: 6
                        enabled: !model.busy
                        background: null
                        text: model.code
                        onTextEdited: model.code = text
                        onAccepted: model.verify()
                    }
                }
                ErrorText {}
                Gap { height: 16 }
                MainButton {
                    width: parent.width
                    text: model.busy ? "Проверяю…" : "Подтвердить"
                    active: model.codeValid && !model.busy
                    onClicked: model.verify()
                }
                Gap { height: 16 }
                TextLink {
                    anchors.horizontalCenter: parent.horizontalCenter
                    font.weight: 700
                    active: model.cooldown < 1
                    text: active ? "Отправить код ещё раз" : "Отправить снова через " + model.cooldown + " с"
                    color: active ? ThemeProvider.accent : ThemeProvider.textMute
                    onClicked: model.resend()
                }
                Gap { height: 12 }
                TextLink {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Изменить почту"
                    onClicked: model.go(OnboardingModel.Name)
                }
            }

            OnboardingStep {
                id: login
                width: parent.width
                current: model.step === OnboardingModel.Login
                spacing: 0

                Title { text: "Вход" }
                Gap { height: 10 }
                Subtitle { text: "Войдите в свой аккаунт sonvira." }
                Gap { height: 28 }
                OnboardingField {
                    width: parent.width
                    hint: "Юзернейм"
                    objectName: "loginUserField"
                    valid: model.loginUserValid
                    text: model.loginUser
                    onEdited: (text) => model.loginUser = text
                    onAccepted: model.login()
                }
                Gap { height: 14 }
                OnboardingField {
                    width: parent.width
                    hint: "Пароль"
                    objectName: "loginPasswordField"
                    password: true
                    valid: model.loginPasswordValid
                    text: model.loginPassword
                    onEdited: (text) => model.loginPassword = text
                    onAccepted: model.login()
                }
                ErrorText {}
                Gap { height: 16 }
                MainButton {
                    width: parent.width
                    text: model.busy ? "Входим…" : "Войти"
                    objectName: "loginButton"
                    active: model.loginValid && !model.busy
                    onClicked: model.login()
                }
                Gap { height: 16 }
                TextLink {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Назад"
                    onClicked: model.go(OnboardingModel.Hello)
                }
            }

            OnboardingStep {
                id: done
                width: parent.width
                current: model.step === OnboardingModel.Done

                Item {
                    width: parent.width
                    height: 110
                    Item {
                        anchors.centerIn: parent
                        width: 110
                        height: 110
                        scale: 0
                        NumberAnimation on scale {
                            running: done.current
                            from: 0; to: 1; duration: 700; easing.type: Easing.OutElastic
                        }
                        SoftGlow {
                            anchors.centerIn: parent
                            width: 260
                            height: 260
                            shapeWidth: 110
                            shapeHeight: 110
                            cornerRadius: 55
                            blur: 30
                            color: ThemeProvider.alpha(ThemeProvider.accent, 0.4)
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 55
                            color: ThemeProvider.accent
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            font.family: "Material Icons"
                            font.pixelSize: 64
                            text: "\ue5ca" // check
                            color: ThemeProvider.onAccent
                        }
                    }
                }
                Gap { height: 26 }
                Title { text: "Добро пожаловать, " + model.displayName + "!" }
                Gap { height: 10 }
                Subtitle { text: "Почта подтверждена. Открываем музыку…" }
            }
        }
    }
}
