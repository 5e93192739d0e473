import QtQuick
import "../../widgets"
import "../settings"

// The sound card of the settings over the desktop player view, reached from its secondary row.
DialogShell {
    objectName: "soundDialog"
    title: "Звук"
    maxWidth: 520
    padding: 16

    SoundCard {}
}
