import QtQuick

// A line with digits that stay put as they change (a time): each digit sits in a cell as wide as
// the widest digit, since Qt 6.4 cannot ask the font for its tabular figures. The cells are made
// again only when the length changes.
Row {
    id: root

    property string text
    property color color
    property font font

    FontMetrics {
        id: metrics
        font: root.font
    }
    readonly property real digitWidth: {
        let widest = 0
        for (let digit = 0; digit <= 9; ++digit)
            widest = Math.max(widest, metrics.advanceWidth(String(digit)))
        return Math.ceil(widest)
    }

    Repeater {
        model: root.text.length
        Text {
            required property int index
            textFormat: Text.PlainText
            readonly property string glyph: root.text.charAt(index)
            text: glyph
            width: glyph >= "0" && glyph <= "9" ? root.digitWidth : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            color: root.color
            font: root.font
        }
    }
}
