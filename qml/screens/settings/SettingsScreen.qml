import QtQuick
import QtQuick.Controls
import Sonvira.Appearance
import Sonvira.Playback
import Sonvira.Ui

// The settings tab: playback switches, the sleep timer, the likes import, the event log, the
// program and its updates. The page does not scroll while a finger is on the timer's dial.
Item {
    id: screen
    objectName: "settingsScreen"

    SettingsModel {
        id: settings
        objectName: "settingsModel"
        player: PlayerProvider
    }

    Flickable {
        id: page
        objectName: "settingsPage"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 16 + 32
        interactive: !settings.scrollLocked
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        ScrollBar.vertical: ScrollBar { Accessible.name: "Прокрутка настроек" }

        Column {
            id: column
            x: 16
            y: 16
            width: page.width - 32

            // The desktop's panel names the tab above the page.
            Text {
                textFormat: Text.PlainText
                visible: Window.width <= 700
                leftPadding: 4
                text: "Настройки"
                font.pixelSize: 26
                font.weight: 900
                font.letterSpacing: -1
                color: ThemeProvider.text
            }
            Item { width: 1; height: 16; visible: Window.width <= 700 }
            SectionLabel { text: "Воспроизведение" }
            Item { width: 1; height: 8 }
            PlaybackCard { settings: settings }
            Item { width: 1; height: 20 }
            SectionLabel { text: "Таймер сна" }
            Item { width: 1; height: 8 }
            SleepTimerCard { settings: settings }
            Item { width: 1; height: 20 }
            SectionLabel { text: "Импорт" }
            Item { width: 1; height: 8 }
            ImportCard { onOpen: screen.StackView.view.push(Qt.resolvedUrl("ImportLikesPage.qml")) }
            Item { width: 1; height: 20 }
            SectionLabel { text: "Логи" }
            Item { width: 1; height: 8 }
            LogsCard {}
            Item { width: 1; height: 20 }
            SectionLabel { text: "О приложении" }
            Item { width: 1; height: 8 }
            AboutCard { settings: settings }
            Item { width: 1; height: 20 }
            SectionLabel { text: "Обновление" }
            Item { width: 1; height: 8 }
            UpdateCard { settings: settings }
        }
    }
}
