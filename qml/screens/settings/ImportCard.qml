import QtQuick
import Sonvira.Appearance

// The entry to the likes import.
SettingsCard {
    id: card

    signal open()

    SettingsRow {
        objectName: "importCard"
        verticalPadding: 12
        icon: "\uf090"
        label: "Импорт из Яндекс Музыки"
        subtitle: "Вставь экспорт лайков и мы их найдём"
        tappable: true
        onTapped: card.open()
        Text {
            textFormat: Text.PlainText
            text: "\ue5cc"
            font.family: "Material Icons"
            font.pixelSize: 20
            color: ThemeProvider.textMute
        }
    }
}
