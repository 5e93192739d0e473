import QtQuick
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Library
import Sonvira.Playback
import Sonvira.Ui

// A track's square cover: the downloaded cover file first, then the network cover decoded at three
// times its side (or at the screen's device pixels where they are denser) through the image cache, else a music note on surface2 (also while loading, on an
// error and without a track).
Rectangle {
    id: root

    property var track
    property real size: 48
    property alias side: root.size
    // Size of the placeholder's note.
    property int iconSize: 20
    // The network image fades in (over 120 ms) when the appearance settings allow animations.
    property bool fadeIn: false

    readonly property string trackId: root.track && root.track.id ? root.track.id : ""
    property string _localCover: ""

    function _lookUpLocalCover() {
        _localCover = trackId !== "" ? DownloadsProvider.localCoverPath(trackId) : ""
    }

    width: size
    height: size
    radius: 8
    color: ThemeProvider.surface2

    onTrackIdChanged: _lookUpLocalCover()
    Component.onCompleted: _lookUpLocalCover()

    Connections {
        target: DownloadsProvider
        // A row a list view was still building in the background when its shell went at a sign-out
        // is finished in a context that is gone: its target is never set, and Connections falls back
        // to this cover, which has no such signal. That row is deleted unseen.
        ignoreUnknownSignals: true
        function onItemsChanged() { root._lookUpLocalCover() }
    }

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: image.status !== CoverImage.Ready
        text: "\ue405"
        font.family: "Material Icons"
        font.pixelSize: root.iconSize
        color: ThemeProvider.textMute
    }

    CoverImage {
        id: image
        anchors.fill: parent
        radius: root.radius
        decodeSize: Math.round(Math.max(3, Screen.devicePixelRatio) * root.size)
        source: root._localCover !== "" ? ServiceAddresses.fileUrl(root._localCover)
                : root.track ? ServiceAddresses.coverUrl(root.track) : ""
        opacity: status === CoverImage.Ready ? 1 : 0
        Behavior on opacity {
            enabled: root.fadeIn && ThemeProvider.animationsEnabled
            NumberAnimation { duration: 120 }
        }
    }
}
