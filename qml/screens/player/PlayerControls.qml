import QtQuick
import "../../widgets"
import Sonvira.Appearance
import Sonvira.Playback

// The full player's transport: shuffle, previous, play/pause, next and repeat, spread evenly. The
// compact variant (under the full lyrics) has 2 px above and below instead of 8.
Item {
    id: root

    property bool compact: false

    component ControlButton: Item {
        id: button
        property string icon
        property string name
        property bool checkable: false
        property bool checked: false
        property real iconSize: 30
        property color color: ThemeProvider.text
        signal tapped()
        width: iconSize + 20
        height: iconSize + 20
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: button.icon
            font.family: "Material Icons"
            font.pixelSize: button.iconSize
            color: button.color
        }
        MouseArea { anchors.fill: parent; onClicked: button.tapped() }
        PressTarget {
            name: button.name
            radius: width / 2
            checkable: button.checkable
            checked: button.checked
            onActivated: button.tapped()
        }
    }

    implicitHeight: 62 + 2 * (compact ? 2 : 8)

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: 16
        width: parent.width - 32
        readonly property real gap: (width - shuffle.width - prev.width - play.width - next.width
                                     - repeat.width) / 4
        spacing: Math.max(0, gap)

        ControlButton {
            id: shuffle
            objectName: "controlShuffle"
            anchors.verticalCenter: parent.verticalCenter
            icon: "\ue043"
            name: "Перемешать"
            checkable: true
            checked: PlayerProvider.shuffle
            iconSize: 22
            color: PlayerProvider.shuffle ? ThemeProvider.accent : ThemeProvider.textMute
            onTapped: PlayerProvider.toggleShuffle()
        }
        ControlButton {
            id: prev
            objectName: "controlPrev"
            anchors.verticalCenter: parent.verticalCenter
            icon: "\ue045"
            name: "Предыдущий трек"
            onTapped: PlayerProvider.prev()
        }
        Rectangle {
            id: play
            objectName: "controlPlay"
            anchors.verticalCenter: parent.verticalCenter
            width: 62
            height: 62
            radius: 31
            color: ThemeProvider.accent
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: !PlayerProvider.buffering
                text: PlayerProvider.playing ? "\ue034" : "\ue037"
                font.family: "Material Icons"
                font.pixelSize: 30
                color: ThemeProvider.bg
            }
            ProgressRing {
                anchors.centerIn: parent
                side: 26
                strokeWidth: 2.5
                color: ThemeProvider.bg
                visible: PlayerProvider.buffering
            }
            // While buffering a tap does nothing.
            MouseArea { anchors.fill: parent; onClicked: if (!PlayerProvider.buffering) PlayerProvider.togglePlay() }
            PressTarget {
                name: PlayerProvider.playing ? "Пауза" : "Воспроизвести"
                radius: play.radius
                onActivated: if (!PlayerProvider.buffering) PlayerProvider.togglePlay()
            }
        }
        ControlButton {
            id: next
            objectName: "controlNext"
            anchors.verticalCenter: parent.verticalCenter
            icon: "\ue044"
            name: "Следующий трек"
            onTapped: PlayerProvider.next()
        }
        ControlButton {
            id: repeat
            objectName: "controlRepeat"
            anchors.verticalCenter: parent.verticalCenter
            icon: PlayerProvider.repeatMode === 2 ? "\ue041" : "\ue040"
            name: PlayerProvider.repeatMode === 2 ? "Повтор трека" : "Повтор"
            checkable: true
            checked: PlayerProvider.repeatMode !== 0
            iconSize: 22
            color: PlayerProvider.repeatMode === 0 ? ThemeProvider.textMute : ThemeProvider.accent
            onTapped: PlayerProvider.toggleRepeat()
        }
    }
}
