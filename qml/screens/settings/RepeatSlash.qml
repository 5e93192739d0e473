import QtQuick
import QtQuick.Shapes
import Sonvira.Appearance

// The slash drawn over the repeat icon while repeat is off: from 75 % across and 15 % down to 25 %
// across and 85 % down, 1.5 pixels wide with round ends.
Shape {
    width: 18
    height: 18
    ShapePath {
        strokeWidth: 1.5
        strokeColor: ThemeProvider.textMute
        capStyle: ShapePath.RoundCap
        fillColor: "transparent"
        startX: 18 * 0.75
        startY: 18 * 0.15
        PathLine { x: 18 * 0.25; y: 18 * 0.85 }
    }
}
