#pragma once

#include <QLibrary>
#include <QString>

#include <mpv/client.h>

// libmpv's functions, found at run time: the program does not link libmpv. libmpv and the libraries
// it brings are most of what the dynamic loader does at start-up, so they are loaded when playback
// first needs them, on a worker thread, after the first frame is on screen.
class MpvLibrary
{
public:
    // Loads the library of that name ("mpv" finds libmpv.so.2) and looks up its functions; any
    // thread. The same name is loaded once per process.
    static const MpvLibrary& load(const QString& name);

    // Empty when every function was found in a library that speaks our client API.
    const QString& error() const { return _error; }

    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminateDestroy = nullptr;
    decltype(&::mpv_set_option_string) setOptionString = nullptr;
    decltype(&::mpv_error_string) errorString = nullptr;
    decltype(&::mpv_observe_property) observeProperty = nullptr;
    decltype(&::mpv_wait_event) waitEvent = nullptr;
    decltype(&::mpv_set_wakeup_callback) setWakeupCallback = nullptr;
    decltype(&::mpv_hook_add) hookAdd = nullptr;
    decltype(&::mpv_hook_continue) hookContinue = nullptr;
    decltype(&::mpv_command_node) commandNode = nullptr;
    decltype(&::mpv_command_node_async) commandNodeAsync = nullptr;
    decltype(&::mpv_set_property) setProperty = nullptr;
    decltype(&::mpv_get_property) getProperty = nullptr;
    decltype(&::mpv_get_property_async) getPropertyAsync = nullptr;
    decltype(&::mpv_free_node_contents) freeNodeContents = nullptr;

private:
    explicit MpvLibrary(const QString& name);

    QLibrary _library; // never unloaded: libmpv's threads may outlive any one player
    QString _error;
};
