import QtQuick
import QtQuick.Window
import "../widgets"
import Sonvira.Appearance
import Sonvira.Core
import Sonvira.Playback
import Sonvira.Ui

// The docked player's content: the progress line along the top, then the cover, title and artist,
// the time, and the previous / play-pause / next controls. Only the progress line and the time
// follow the position announcements.
Item {
    id: root

    // The rounded frame this content sits in at its top; the progress line follows its corners.
    property real frameRadius: 20

    readonly property var track: PlayerProvider.current
    readonly property var notifier: PlayerProvider.positionNotifier

    implicitHeight: 68

    // The top 3 pixels of the frame's rounded shape: the corners are cut like the frame's without
    // clipping the whole frame to a rounded mask.
    component FrameEdge: Item {
        property color color
        height: 3
        clip: true
        Rectangle {
            width: root.width
            height: root.height
            radius: root.frameRadius
            color: parent.color
        }
    }

    FrameEdge {
        width: root.width
        color: ThemeProvider.alpha(ThemeProvider.accent, 0.15)
    }
    FrameEdge {
        objectName: "miniProgress"
        // Reads the position only while shown, so a hidden mini-player does not follow the ticks.
        width: !root.visible ? 0
             : root.width * PlayerGeometry.progressFraction(root.notifier.position, root.notifier.duration,
                                                            root.width, Screen.devicePixelRatio)
        color: ThemeProvider.accent
    }

    Item {
        id: row
        anchors.fill: parent
        anchors.topMargin: 3
        anchors.leftMargin: 12
        anchors.rightMargin: 12

        TrackCover {
            id: cover
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            side: 46
            radius: 11
            track: root.track
        }

        Column {
            anchors.left: cover.right
            anchors.leftMargin: 11
            anchors.right: time.left
            anchors.rightMargin: 10 // the ellipsis keeps clear of the time
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: root.track.title
                elide: Text.ElideRight
                maximumLineCount: 1
                color: ThemeProvider.text
                font.pixelSize: 14
                font.weight: 700
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                visible: text.length > 0
                text: root.track.artist
                elide: Text.ElideRight
                maximumLineCount: 1
                color: ThemeProvider.textMute
                font.pixelSize: 12
            }
        }

        Text {
            id: time
            objectName: "miniTime"
            textFormat: Text.PlainText
            anchors.right: controls.left
            anchors.rightMargin: 2
            anchors.verticalCenter: parent.verticalCenter
            text: !visible || root.notifier.duration < 1000 ? ""
                : Format.duration(root.notifier.position) + " / " + Format.duration(root.notifier.duration)
            color: ThemeProvider.textMute
            font.pixelSize: 10
        }

        Row {
            id: controls
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            IconButton { icon: "\ue045"; name: "Предыдущий трек"; onClicked: PlayerProvider.prev() }
            Item {
                width: 38 + 2 * 2
                height: 48
                Rectangle {
                    objectName: "miniPlay"
                    anchors.centerIn: parent
                    width: 38
                    height: 38
                    radius: 19
                    color: ThemeProvider.accent
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: PlayerProvider.playing ? "\ue034" : "\ue037"
                        font.family: "Material Icons"
                        font.pixelSize: 20
                        color: ThemeProvider.onAccent
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: PlayerProvider.togglePlay()
                }
                PressTarget {
                    name: PlayerProvider.playing ? "Пауза" : "Воспроизвести"
                    onActivated: PlayerProvider.togglePlay()
                }
            }
            IconButton { icon: "\ue044"; name: "Следующий трек"; onClicked: PlayerProvider.next() }
        }
    }
}
