import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "widgets"
import Sonvira.Appearance
import Sonvira.Service

// The update's download: shown while it runs and not dismissible (an optional update's has "Отмена",
// which stops it); the bar is indeterminate until the first share of the file is known.
DialogShell {
    id: root
    objectName: "updateProgress"
    title: "Загружаю обновление"

    maxWidth: 360
    closePolicy: Popup.NoAutoClose
    visible: AppUpdater.downloading

    ColumnLayout {
        width: parent.width
        spacing: 0

        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            text: "Загружаю обновление"
            color: ThemeProvider.text
            font.pixelSize: 17
            font.weight: 800
            wrapMode: Text.Wrap
        }
        ProgressBar {
            id: bar
            Layout.fillWidth: true
            from: 0
            to: 1
            value: AppUpdater.progress
            indeterminate: AppUpdater.progress === 0
            background: Rectangle {
                implicitHeight: 4
                radius: 2
                color: ThemeProvider.alpha(ThemeProvider.text, 0.1)
            }
            contentItem: Item {
                implicitHeight: 4
                clip: true
                // The share downloaded, from the left edge: what the percentage says.
                Rectangle {
                    objectName: "updateProgressFill"
                    visible: !bar.indeterminate
                    width: bar.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: ThemeProvider.accent
                }
                // Its own piece runs while the size is not known yet, so where it stopped never
                // shifts the fill.
                Rectangle {
                    visible: bar.indeterminate
                    width: parent.width * 0.3
                    height: parent.height
                    radius: 2
                    color: ThemeProvider.accent
                    NumberAnimation on x {
                        running: bar.indeterminate && root.visible
                        from: -bar.width * 0.3
                        to: bar.width
                        duration: 1200
                        loops: Animation.Infinite
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 10

            Text {
                objectName: "updatePercent"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: Math.round(AppUpdater.progress * 100) + "%"
                color: ThemeProvider.textMute
                font.pixelSize: 13
            }
            // An optional update's download can be stopped; a mandatory one's cannot.
            Button {
                objectName: "updateCancel"
                visible: AppUpdater.cancellable
                flat: true
                text: "Отмена"
                palette.buttonText: ThemeProvider.textMute
                background: Item {}
                onClicked: AppUpdater.cancelDownload()
            }
        }
    }
}
