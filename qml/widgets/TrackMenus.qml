import QtQuick

// What every track row of a window shares: the track menu, the information dialog its last entry
// opens, and the floating snack bar of the rows' actions. Made once per window, by the window's
// trackMenus().
Item {
    id: root

    function open(row) { menu.openFor(row.track, row) }
    function snack(text, error, actionLabel, action) { snackBar.show(text, error, actionLabel, action) }

    TrackActionsSheet {
        id: menu
        onInfoRequested: track => info.openFor(track)
    }
    TrackInfoDialog { id: info }
    SnackBar { id: snackBar }
}
