import QtQuick
import Sonvira.Appearance
import Sonvira.Ui

// The program's name, version and palette, and the developer's page.
SettingsCard {
    id: card

    required property SettingsModel settings

    Item {
        width: parent.width
        height: 44 + 32
        Rectangle {
            id: logo
            x: 16
            y: 16
            width: 44
            height: 44
            radius: 13
            color: ThemeProvider.accent
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: "\ue405"
                font.family: "Material Icons"
                font.pixelSize: 22
                color: ThemeProvider.bg
            }
        }
        Column {
            anchors.left: logo.right
            anchors.leftMargin: 14
            anchors.verticalCenter: logo.verticalCenter
            Text {
                textFormat: Text.PlainText
                text: "sonvira"
                font.pixelSize: 17
                font.weight: 900
                font.letterSpacing: -0.5
                color: ThemeProvider.text
            }
            Text {
                objectName: "aboutVersion"
                textFormat: Text.PlainText
                text: "v" + card.settings.versionName + " · " + ThemeProvider.palette.name
                font.pixelSize: 12
                color: ThemeProvider.textMute
            }
        }
    }
    Divider {}
    SettingsRow {
        objectName: "developerRow"
        verticalPadding: 12
        icon: "\ue86f"
        iconColor: ThemeProvider.textMute
        label: "Разработчик"
        subtitle: card.settings.developerUrl
        subtitleColor: ThemeProvider.accent
        tappable: true
        onTapped: Qt.openUrlExternally(card.settings.developerUrl)
        Text {
            textFormat: Text.PlainText
            text: "\ue89e"
            font.family: "Material Icons"
            font.pixelSize: 16
            color: ThemeProvider.textMute
        }
    }
}
