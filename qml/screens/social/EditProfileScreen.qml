import QtQuick
import QtQuick.Controls
import "../../widgets"
import Sonvira.App
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Service
import Sonvira.Ui

// The profile editor, pushed over the profile with its user record. It pops itself after a save
// (saved() tells the profile to reload); the back button leaves without saving.
Rectangle {
    id: root
    objectName: "editProfileScreen"

    required property var user
    signal saved()

    // On the desktop the page takes the panel's colour and shape.
    color: Window.width > 700 ? "transparent" : ThemeProvider.bg

    ProfileEditModel {
        id: editor
        objectName: "profileEditModel"
        api: ApiService
        session: SessionState
        onSaved: {
            root.saved()
            root.StackView.view.pop()
        }
    }
    Component.onCompleted: editor.fill(root.user)

    // The desktop's own file chooser (the XDG desktop portal's), else the program's picker; both
    // open in the Pictures folder, and the model prepares the file.
    property bool pickingBanner: false
    function pick(banner) {
        pickingBanner = banner
        SonviraApp.choosePicture(picker.title)
    }
    function picked(file) {
        if (pickingBanner)
            editor.pickBanner(file)
        else
            editor.pickAvatar(file)
    }
    Connections {
        target: SonviraApp
        function onPictureChosen(file) { root.picked(file) }
        function onPictureChooserMissing() { picker.openAt(picker.startFolder) }
    }
    PicturePickerDialog {
        id: picker
        title: root.pickingBanner ? "Выбрать баннер" : "Выбрать фото"
        startFolder: SonviraApp.picturesFolder
        onPicked: file => root.picked(file)
    }

    Item {
        id: bar
        width: parent.width
        height: 56
        IconButton {
            objectName: "editProfileBack"
            anchors.verticalCenter: parent.verticalCenter
            x: 4
            icon: "\ue5c4" // arrow_back
            name: "Назад"
            color: ThemeProvider.text
            onClicked: root.StackView.view.pop()
        }
        Text {
            textFormat: Text.PlainText
            x: 56
            anchors.verticalCenter: parent.verticalCenter
            text: "Редактировать профиль"
            color: ThemeProvider.text
            font.pixelSize: 18
            font.weight: 800
        }
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: form.height + 140
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // One column, centred on the desktop.
        Column {
            id: form
            width: Math.min(parent.width - 40, 640)
            x: Window.width > 700 ? (parent.width - width) / 2 : 20
            spacing: 12
            enabled: !editor.saving

            Label2 { text: "Баннер" }
            Rectangle {
                objectName: "editBanner"
                width: parent.width
                height: 120
                radius: 18
                clip: true
                color: ThemeProvider.surface
                border.width: 1
                border.color: ThemeProvider.border
                readonly property url shown: editor.removesBanner ? ""
                                             : editor.pickedBanner.toString() !== "" ? editor.pickedBanner
                                             : ServiceAddresses.imageUrl(editor.bannerUrl)
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 1
                    radius: 17
                    visible: parent.shown.toString() === ""
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: ThemeProvider.alpha(ThemeProvider.accent, 0.35) }
                        GradientStop { position: 1; color: ThemeProvider.surface2 }
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: "\ue43e" // add_photo_alternate
                        font.family: "Material Icons"
                        font.pixelSize: 30
                        color: ThemeProvider.text
                    }
                }
                Image {
                    anchors.fill: parent
                    anchors.margins: 1
                    visible: parent.shown.toString() !== ""
                    source: parent.shown
                    fillMode: Image.PreserveAspectCrop
                    sourceSize.width: 1200
                    asynchronous: true
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.pick(true)
                }
                PressTarget {
                    name: "Выбрать фото"
                    radius: parent.radius
                    onActivated: root.pick(false)
                }
                PressTarget {
                    name: "Выбрать баннер"
                    radius: parent.radius
                    onActivated: root.pick(true)
                }
            }
            Row {
                spacing: 8
                Chip { text: "Выбрать баннер"; onClicked: root.pick(true) }
                Chip { objectName: "removeBanner"; text: "Удалить баннер"; onClicked: editor.removeBanner() }
            }

            Item {
                width: parent.width
                height: 96
                AvatarBadge {
                    objectName: "editAvatar"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: editor.pickedAvatar.toString() === ""
                    diameter: 96
                    source: editor.removesAvatar ? "" : ServiceAddresses.imageUrl(editor.avatarUrl)
                    name: "Выбрать фото"
                    onClicked: root.pick(false)
                }
                Rectangle {
                    objectName: "pickedAvatar"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: editor.pickedAvatar.toString() !== ""
                    width: 96
                    height: 96
                    radius: 48
                    color: ThemeProvider.surface2
                    border.width: 1
                    border.color: ThemeProvider.border
                    CoverImage {
                        anchors.fill: parent
                        anchors.margins: 1
                        radius: width / 2
                        decodeSize: 192
                        source: editor.pickedAvatar
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.pick(false)
                    }
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Chip { text: "Выбрать фото"; onClicked: root.pick(false) }
                Chip { objectName: "removeAvatar"; text: "Удалить фото"; onClicked: editor.removeAvatar() }
            }
            Text {
                objectName: "pictureError"
                textFormat: Text.PlainText
                visible: editor.pictureError !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: editor.pictureError
                color: "#e53935"
                font.pixelSize: 14
            }

            Field {
                objectName: "editName"
                label: "Имя"
                hint: "Как вас показывать"
                text: editor.displayName
                onEdited: value => editor.displayName = value
            }
            Field {
                objectName: "editUsername"
                label: "Юзернейм (для входа)"
                hint: "Латиница и цифры, от 3 символов"
                text: editor.username
                onEdited: value => editor.username = value
            }
            Field {
                objectName: "editBio"
                label: "О себе"
                hint: "Пара слов"
                lines: 3
                text: editor.bio
                onEdited: value => editor.bio = value
            }

            Text {
                objectName: "editError"
                textFormat: Text.PlainText
                visible: editor.error !== ""
                width: parent.width
                wrapMode: Text.WordWrap
                text: editor.error
                color: "#e53935"
                font.pixelSize: 14
            }

            Rectangle {
                objectName: "editSave"
                width: parent.width
                height: 50
                radius: 16
                color: ThemeProvider.accent
                opacity: editor.saving ? 0.6 : 1
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: editor.saving ? "Сохраняю…" : "Сохранить"
                    color: ThemeProvider.onAccent
                    font.pixelSize: 15
                    font.weight: 800
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: editor.save()
                }
                PressTarget {
                    name: "Сохранить"
                    radius: parent.radius
                    onActivated: editor.save()
                }
            }
        }
    }

    component Label2: Text {
        textFormat: Text.PlainText
        color: ThemeProvider.textDim
        font.pixelSize: 13
        font.weight: 700
    }

    component Chip: Rectangle {
        id: chip
        property string text
        signal clicked()
        width: chipText.implicitWidth + 24
        height: 34
        radius: 17
        color: ThemeProvider.surface2
        opacity: enabled ? 1 : 0.5
        Text {
            id: chipText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: chip.text
            color: ThemeProvider.text
            font.pixelSize: 13
            font.weight: 600
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: chip.clicked()
        }
        PressTarget {
            name: chip.text
            radius: parent.radius
            enabled: chip.enabled
            onActivated: chip.clicked()
        }
    }

    component Field: Column {
        id: field
        property string label
        property string hint
        property int lines: 1
        property alias text: input.text
        signal edited(string value)
        width: parent.width
        spacing: 6
        opacity: enabled ? 1 : 0.6
        Label2 { text: field.label }
        Rectangle {
            width: parent.width
            height: field.lines > 1 ? 96 : 48
            radius: 14
            color: ThemeProvider.surface
            border.width: input.activeFocus ? 1.5 : 1
            border.color: input.activeFocus ? ThemeProvider.accent : ThemeProvider.border
            TextArea {
                id: input
                textFormat: TextEdit.PlainText
                anchors.fill: parent
                leftPadding: 14
                rightPadding: 14
                topPadding: 13
                font.pixelSize: 15
                color: ThemeProvider.text
                placeholderText: field.hint
                placeholderTextColor: ThemeProvider.textMute
                wrapMode: field.lines > 1 ? TextEdit.Wrap : TextEdit.NoWrap
                background: null
                onTextChanged: if (activeFocus) field.edited(text)
                Keys.onReturnPressed: event => event.accepted = field.lines === 1
            }
        }
    }
}
