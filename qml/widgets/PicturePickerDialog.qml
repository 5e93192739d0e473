import QtQuick
import QtQuick.Controls
import Qt.labs.folderlistmodel
import Sonvira.Appearance

// The program's own picture picker, for a desktop without a file chooser of its own: Russian, in
// the theme's colours, one column of folders and pictures that fits any width (names elide, a
// file's size goes under its name), opening in `startFolder` (the Pictures folder, else home).
DialogShell {
    id: root
    objectName: "picturePicker"

    property url startFolder
    signal picked(url file)

    function openAt(folder) {
        files.folder = folder
        open()
    }

    focus: true // Escape closes it, as any dialog
    maxWidth: 520
    sideMargin: 24
    height: parent ? Math.min(parent.height - 48, 640) : 560
    padding: 16
    cornerRadius: ThemeProvider.r(16)
    outlined: true
    shade: "#8a000000"

    FolderListModel {
        id: files
        showDirsFirst: true
        showDotAndDotDot: false
        showHidden: false
        caseSensitive: false
        nameFilters: ["*.jpg", "*.jpeg", "*.png", "*.webp", "*.gif", "*.bmp"]
    }

    Text {
        id: heading
        textFormat: Text.PlainText
        width: parent.width
        text: root.title
        color: ThemeProvider.text
        font.pixelSize: 17
        font.weight: 800
        elide: Text.ElideRight
    }

    Row {
        id: place
        anchors.top: heading.bottom
        anchors.topMargin: 10
        width: parent.width
        height: 40
        spacing: 6
        IconButton {
            objectName: "picturePickerUp"
            anchors.verticalCenter: parent.verticalCenter
            icon: "\ue5d8" // arrow_upward
            name: "Папка выше"
            enabled: files.parentFolder.toString() !== ""
            opacity: enabled ? 1 : 0.4
            onClicked: files.folder = files.parentFolder
        }
        Text {
            objectName: "picturePickerFolder"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 40 - parent.spacing
            text: decodeURIComponent(files.folder.toString().replace(/^file:\/\//, ""))
            color: ThemeProvider.textDim
            font.pixelSize: 13
            elide: Text.ElideMiddle
        }
    }

    ListView {
        id: list
        objectName: "picturePickerList"
        anchors.top: place.bottom
        anchors.topMargin: 6
        anchors.bottom: buttons.top
        anchors.bottomMargin: 10
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: files
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: entry
            required property string fileName
            required property url fileUrl
            required property bool fileIsDir
            required property int fileSize
            width: list.width
            height: 52
            Accessible.role: Accessible.Button
            Accessible.name: fileName
            Accessible.onPressAction: entry.choose()

            function choose() {
                if (fileIsDir) {
                    files.folder = fileUrl
                } else {
                    root.picked(fileUrl)
                    root.close()
                }
            }

            Rectangle {
                anchors.fill: parent
                radius: ThemeProvider.r(10)
                color: pointer.containsMouse ? ThemeProvider.alpha(ThemeProvider.text, 0.06) : "transparent"
            }
            MouseArea {
                id: pointer
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: entry.choose()
            }
            Text {
                id: glyph
                textFormat: Text.PlainText
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                text: entry.fileIsDir ? "\ue2c7" : "\ue3f4" // folder / image
                Accessible.ignored: true
                font.family: "Material Icons"
                font.pixelSize: 22
                color: entry.fileIsDir ? ThemeProvider.accent : ThemeProvider.textDim
            }
            Column {
                anchors.left: glyph.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: entry.fileName
                    color: ThemeProvider.text
                    font.pixelSize: 14
                    elide: Text.ElideRight
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    visible: !entry.fileIsDir
                    text: entry.fileSize >= 1048576 ? (entry.fileSize / 1048576).toFixed(1) + " МБ"
                                                    : Math.max(1, Math.round(entry.fileSize / 1024)) + " КБ"
                    color: ThemeProvider.textMute
                    font.pixelSize: 12
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: list.count === 0 && files.status === FolderListModel.Ready
            text: "Здесь нет папок и изображений"
            color: ThemeProvider.textMute
            font.pixelSize: 14
        }
    }

    Row {
        id: buttons
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        spacing: 8
        SolidButton {
            objectName: "picturePickerCancel"
            text: "Отмена"
            onClicked: root.close()
        }
    }
}
