import QtQuick
import QtQuick.Window
import Sonvira.Playback
import Sonvira.Ui

// The desktop layout's keys. Modifiers match exactly, held keys repeat, and none of them acts
// while a text field has the focus, so a space or an "s" typed into the search field stays text.
Item {
    id: root

    property bool active: true
    property int sections: 5
    property DesktopShellState shellState
    // Escape: the shell decides what it leaves (a page over the tab, else the player or the queue).
    signal escapePressed()

    readonly property bool typing: Window.activeFocusItem instanceof TextInput
                                   || Window.activeFocusItem instanceof TextEdit
    readonly property bool on: active && !typing && shellState !== null

    Shortcut { enabled: root.on; sequence: "Space"; onActivated: PlayerProvider.togglePlay() }
    Shortcut { enabled: root.on; sequence: "Right"; onActivated: root.shellState.seekBy(5) }
    Shortcut { enabled: root.on; sequence: "Left"; onActivated: root.shellState.seekBy(-5) }
    Shortcut { enabled: root.on; sequence: "Ctrl+Right"; onActivated: PlayerProvider.next() }
    Shortcut { enabled: root.on; sequence: "Ctrl+Left"; onActivated: PlayerProvider.prev() }
    Shortcut { enabled: root.on; sequence: "Up"; onActivated: root.shellState.volumeBy(0.05) }
    Shortcut { enabled: root.on; sequence: "Down"; onActivated: root.shellState.volumeBy(-0.05) }
    Shortcut { enabled: root.on; sequence: "M"; onActivated: PlayerProvider.toggleMute() }
    Shortcut { enabled: root.on; sequence: "S"; onActivated: PlayerProvider.toggleShuffle() }
    Shortcut { enabled: root.on; sequence: "R"; onActivated: PlayerProvider.cycleRepeat() }
    Shortcut {
        enabled: root.on
        sequence: "L"
        onActivated: root.shellState.showLyrics = !root.shellState.showLyrics
    }
    Shortcut { enabled: root.on; sequence: "Escape"; onActivated: root.escapePressed() }

    Repeater {
        model: Math.min(5, root.sections)
        delegate: Item {
            required property int index
            Shortcut {
                enabled: root.on
                sequence: "Ctrl+" + (index + 1)
                onActivated: root.shellState.openSection(index)
            }
        }
    }
}
