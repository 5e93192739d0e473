import QtQuick
import Sonvira.Playback

// What a view of the queue does on an edit: the edit on its model, a remove or a clear with the
// window's notice offering "Вернуть" for 4 seconds, and a move that the moved row says out loud.
QtObject {
    id: root

    required property QueueModel model
    required property ListView list

    function _offerUndo(text) {
        const menus = list.Window.window ? list.Window.window.trackMenus() : null
        if (menus)
            menus.snack(text, false, "Вернуть", () => PlayerProvider.undoQueueEdit())
    }
    function remove(row) {
        model.remove(row)
        _offerUndo("Убрано из очереди")
    }
    function clear() {
        PlayerProvider.clearQueue()
        _offerUndo("Очередь очищена")
    }
    function move(from, to) {
        if (to < 0 || to >= model.count || to === from)
            return
        model.move(from, to)
        const moved = list.itemAtIndex(to)
        if (moved)
            moved.spokenNote = "перемещено на позицию " + (to + 1)
    }
}
