/*
 * Loads libmpv at run time, binds a fixed set of its functions to pointers and checks the API
 * version it reports. load() builds one object per name and returns that same object afterwards;
 * the constructor does all the binding. Failure is kept as text in _error rather than thrown, so a
 * caller has to read error() before it calls through a pointer.
 */
#include "playback/MpvLibrary.h"

#include <map>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

// The lock is held for the whole load, so a second thread that asks meanwhile waits and gets the
// finished object. A failed load stays in the map too: later calls for that name return the same
// error without a new try.
const MpvLibrary& MpvLibrary::load(const QString& name)
{
    static std::mutex lock;
    static std::map<QString, std::unique_ptr<const MpvLibrary>> loaded;
    const std::lock_guard guard(lock);
    std::unique_ptr<const MpvLibrary>& library = loaded[name];
    if (!library)
        library.reset(new MpvLibrary(name));
    return *library;
}

MpvLibrary::MpvLibrary(const QString& name) : _library(name, int(MPV_CLIENT_API_VERSION >> 16))
{
    // Bound whole here, on the thread that loads it, rather than bit by bit on the UI thread later.
    _library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!_library.load()) {
        _error = _library.errorString();
        return;
    }
    const auto find = [this](auto& function, const char* symbol) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(_library.resolve(symbol));
        // Only the first missing symbol is named; later ones leave their pointers null.
        if (!function && _error.isEmpty())
            _error = u"%1 has no %2"_s.arg(_library.fileName(), QLatin1StringView(symbol));
    };
    decltype(&::mpv_client_api_version) apiVersion = nullptr;
    find(apiVersion, "mpv_client_api_version");
    find(create, "mpv_create");
    find(initialize, "mpv_initialize");
    find(terminateDestroy, "mpv_terminate_destroy");
    find(setOptionString, "mpv_set_option_string");
    find(errorString, "mpv_error_string");
    find(observeProperty, "mpv_observe_property");
    find(waitEvent, "mpv_wait_event");
    find(setWakeupCallback, "mpv_set_wakeup_callback");
    find(hookAdd, "mpv_hook_add");
    find(hookContinue, "mpv_hook_continue");
    find(commandNode, "mpv_command_node");
    find(commandNodeAsync, "mpv_command_node_async");
    find(setProperty, "mpv_set_property");
    find(getProperty, "mpv_get_property");
    find(getPropertyAsync, "mpv_get_property_async");
    find(freeNodeContents, "mpv_free_node_contents");
    if (!_error.isEmpty())
        return;
    // The same major version, and at least the minor one this program was built with.
    const unsigned long version = apiVersion();
    // The major version sits above the low 16 bits, so one comparison covers the minor: built with
    // 2.1 (0x20001), a 2.0 library (0x20000) is refused and 2.3 is accepted, while 3.0 fails on
    // its major.
    if (version >> 16 != MPV_CLIENT_API_VERSION >> 16 || version < MPV_CLIENT_API_VERSION)
        _error = u"%1 speaks client API %2.%3, not %4.%5"_s.arg(_library.fileName())
                     .arg(version >> 16)
                     .arg(version & 0xffff)
                     .arg(MPV_CLIENT_API_VERSION >> 16)
                     .arg(MPV_CLIENT_API_VERSION & 0xffff);
}
