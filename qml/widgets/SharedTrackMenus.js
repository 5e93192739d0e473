.pragma library

// The track menu, its information dialog and the rows' snack bars exist once per window, made the
// first time a row asks, so that a list of thousands of rows holds none of them.
let _window = null
let _menus = null

function inWindow(window, component) {
    if (!window)
        return null
    if (window !== _window || !_menus) {
        _window = window
        _menus = component.createObject(window.contentItem)
    }
    return _menus
}
