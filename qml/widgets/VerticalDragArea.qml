import QtQuick

// A press that either taps or drags vertically. Moves are reported in scene pixels (positive
// downwards), so they stay right while the area itself moves with the finger; a release reports the
// finger's vertical speed in pixels per second over its last moments.
MouseArea {
    id: root

    signal tapped()
    signal dragged(real delta)
    signal dragEnded(real velocity)

    // The release speed is measured over this much of the finger's latest path.
    readonly property int _velocityWindowMs: 100
    property real _startY
    property real _lastY
    property bool _dragging: false
    property var _samples: []

    function _sceneY(mouse) { return mapToItem(null, mouse.x, mouse.y).y }

    function _record(y) {
        const now = Date.now()
        _samples = _samples.filter(s => now - s.t <= _velocityWindowMs).concat([{ y: y, t: now }])
    }

    function _velocity() {
        const now = Date.now()
        const recent = _samples.filter(s => now - s.t <= _velocityWindowMs)
        if (recent.length < 2)
            return 0
        const first = recent[0]
        const last = recent[recent.length - 1]
        const elapsed = last.t - first.t
        return elapsed > 0 ? (last.y - first.y) * 1000 / elapsed : 0
    }

    preventStealing: true
    onPressed: mouse => {
        _startY = _lastY = _sceneY(mouse)
        _dragging = false
        _samples = []
        _record(_startY)
    }
    onPositionChanged: mouse => {
        const y = _sceneY(mouse)
        _record(y)
        if (!_dragging) {
            if (Math.abs(y - _startY) < Qt.styleHints.startDragDistance)
                return
            _dragging = true
        }
        dragged(y - _lastY)
        _lastY = y
    }
    onReleased: {
        if (_dragging)
            dragEnded(_velocity())
        else
            tapped()
        _dragging = false
    }
    onCanceled: {
        if (_dragging)
            dragEnded(0)
        _dragging = false
    }
}
