import QtQuick
import QtQuick.Controls
import "../widgets"
import Sonvira.Appearance

// The desktop's navigation: the logo, one row per section and a few key hints. It widens over the
// content while the pointer is over it, casting a shadow to the right.
Item {
    id: root

    property var tabs: []
    property int current: 0
    signal selected(int index)

    readonly property bool expanded: hover.hovered
    readonly property real expandedWidth: 232
    readonly property real collapsedWidth: 72

    width: expanded ? expandedWidth : collapsedWidth
    Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

    HoverHandler { id: hover }

    // Painted once at the expanded size and faded with the widening.
    SoftGlow {
        x: 6 - blur * 2
        y: -blur * 2
        width: root.expandedWidth + blur * 4
        height: root.height + blur * 4
        shapeWidth: root.expandedWidth
        shapeHeight: root.height
        cornerRadius: ThemeProvider.r(12)
        blur: 30
        color: Qt.rgba(0, 0, 0, 0.7)
        opacity: (root.width - root.collapsedWidth) / (root.expandedWidth - root.collapsedWidth)
        visible: opacity > 0
    }

    Rectangle {
        anchors.fill: parent
        radius: ThemeProvider.r(12)
        color: ThemeProvider.surface
        clip: true

        // Laid out at the expanded width; the collapsed sidebar shows its left part.
        Item {
            x: 10
            y: 16
            width: root.expandedWidth - 20
            height: parent.height - 16 - 14

            Row {
                id: brand
                height: 44
                leftPadding: 14
                rightPadding: 14
                spacing: 12
                SonviraLogo {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    color: ThemeProvider.text
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: "sonvira"
                    maximumLineCount: 1
                    color: ThemeProvider.text
                    font.pixelSize: 19
                    font.weight: 900
                    font.letterSpacing: -0.6
                    opacity: root.expanded ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 150 } }
                }
            }

            Column {
                anchors.top: brand.bottom
                anchors.topMargin: 18
                width: parent.width
                spacing: 2

                Repeater {
                    model: root.tabs
                    delegate: Rectangle {
                        id: row
                        required property int index
                        required property var modelData
                        readonly property bool selected: index === root.current
                        readonly property bool lit: selected || rowHover.hovered
                        objectName: "navRow" + index
                        // The part the sidebar shows, so that the highlight keeps the margin on the
                        // right as on the left, and the focus ring is not cut off.
                        width: Math.min(parent.width, root.width - 20)
                        height: 44
                        radius: ThemeProvider.r(10)
                        color: selected ? ThemeProvider.surface3
                             : rowHover.hovered ? ThemeProvider.surface2
                             : ThemeProvider.alpha(ThemeProvider.surface2, 0)
                        Behavior on color { ColorAnimation { duration: 140 } }

                        HoverHandler { id: rowHover; cursorShape: Qt.PointingHandCursor }
                        MouseArea { anchors.fill: parent; onClicked: root.selected(row.index) }
                        PressTarget {
                            role: Accessible.PageTab
                            name: row.modelData.label
                            radius: row.radius
                            checkable: true
                            checked: row.selected
                            onActivated: root.selected(row.index)
                        }
                        // The row's own, not the window's shared one, which would be left with a
                        // parent destroyed under it when the shell goes.
                        HintTip {
                            visible: !root.expanded && rowHover.hovered
                            delay: 400
                            text: row.modelData.label
                        }

                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            leftPadding: 14
                            rightPadding: 8
                            spacing: 14
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.modelData.icon
                                Accessible.ignored: true
                                font.family: "Material Icons"
                                font.pixelSize: 22
                                color: row.lit ? ThemeProvider.text : ThemeProvider.textDim
                                Behavior on color { ColorAnimation { duration: 140 } }
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.modelData.label
                                maximumLineCount: 1
                                font.pixelSize: 14
                                font.weight: row.selected ? 800 : 600
                                color: row.lit ? ThemeProvider.text : ThemeProvider.textDim
                                opacity: root.expanded ? 1 : 0
                                Behavior on color { ColorAnimation { duration: 140 } }
                                Behavior on opacity { NumberAnimation { duration: 150 } }
                            }
                        }
                    }
                }
            }

            Text {
                textFormat: Text.PlainText
                anchors.bottom: parent.bottom
                width: parent.width
                leftPadding: 14
                rightPadding: 14
                text: "Ctrl+1…5 — разделы\nПробел — пауза · ←/→ — перемотка\nL — текст"
                color: ThemeProvider.textMute
                font.pixelSize: 11
                lineHeight: 1.5
                opacity: root.expanded ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 150 } }
            }
        }
    }
}
