import QtQuick
import QtQuick.Window
import Sonvira.Playback

// The desktop layout's playback and section keys. Modifiers match exactly, and none of them acts
// while a text field has the focus, so a space or an "s" typed into the search field stays text.
Item {
    id: root

    property bool active: true
    property int sections: 5
    signal sectionRequested(int index)

    readonly property bool typing: Window.activeFocusItem instanceof TextInput
                                   || Window.activeFocusItem instanceof TextEdit
    readonly property bool on: active && !typing
    readonly property var notifier: PlayerProvider.positionNotifier

    function seekBy(seconds) {
        let position = Math.max(0, notifier.position + seconds * 1000)
        if (notifier.duration > 0)
            position = Math.min(position, notifier.duration)
        PlayerProvider.seek(position)
    }
    function volumeBy(delta) {
        PlayerProvider.setVolume(Math.max(0, Math.min(1, PlayerProvider.volume + delta)))
    }

    Shortcut { enabled: root.on; sequence: "Space"; autoRepeat: true; onActivated: PlayerProvider.togglePlay() }
    Shortcut { enabled: root.on; sequence: "Right"; onActivated: root.seekBy(5) }
    Shortcut { enabled: root.on; sequence: "Left"; onActivated: root.seekBy(-5) }
    Shortcut { enabled: root.on; sequence: "Ctrl+Right"; onActivated: PlayerProvider.next() }
    Shortcut { enabled: root.on; sequence: "Ctrl+Left"; onActivated: PlayerProvider.prev() }
    Shortcut { enabled: root.on; sequence: "Up"; onActivated: root.volumeBy(0.05) }
    Shortcut { enabled: root.on; sequence: "Down"; onActivated: root.volumeBy(-0.05) }
    Shortcut { enabled: root.on; sequence: "M"; onActivated: PlayerProvider.toggleMute() }
    Shortcut { enabled: root.on; sequence: "S"; onActivated: PlayerProvider.toggleShuffle() }
    Shortcut { enabled: root.on; sequence: "R"; onActivated: PlayerProvider.cycleRepeat() }

    Repeater {
        model: Math.min(5, root.sections)
        delegate: Item {
            required property int index
            Shortcut {
                enabled: root.on
                sequence: "Ctrl+" + (index + 1)
                onActivated: root.sectionRequested(index)
            }
        }
    }
}
