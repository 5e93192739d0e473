import QtQuick
import Sonvira.Appearance
import Sonvira.Playback
import Sonvira.Service

// The three chips under the transport: the queue in place of the cover, the volume panel, share.
Item {
    id: root

    property bool queueShown: false
    signal queueToggled()

    implicitHeight: row.implicitHeight + 8

    Row {
        id: row
        x: 20
        y: 4
        width: parent.width - 40
        spacing: Math.max(0, (width - queue.width - volume.width - share.width) / 2)

        PlayerActionChip {
            id: queue
            objectName: "chipQueue"
            icon: "\ue03d"
            label: "Очередь"
            highlighted: root.queueShown
            onTapped: root.queueToggled()
        }
        PlayerActionChip {
            id: volume
            objectName: "chipVolume"
            icon: PlayerProvider.muted ? "\ue04f" : "\ue050"
            label: "Громкость"
            onTapped: popup.opened ? popup.close() : popup.openAbove(volume)
        }
        PlayerActionChip {
            id: share
            objectName: "chipShare"
            icon: "\ue80d"
            label: "Поделиться"
            onTapped: if (PlayerProvider.current.isValid) ApiService.startShareTrack(PlayerProvider.current)
        }
    }

    PlayerVolumePopup { id: popup }
    // The panel goes with the chip.
    onVisibleChanged: if (!visible) popup.close()
}
