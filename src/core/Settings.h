#pragma once

#include "core/KeyValueStore.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <concepts>
#include <optional>
#include <type_traits>

// Every value the program keeps in the key-value store, declared once: its stored name, its type and
// what a missing value reads as. Names and types are the stored format of existing users' data:
// a key is never renamed and never changes its type.
//
// Reads and writes go through the typed helpers in `settings` below; a read of a value stored with
// another type throws KeyValueStore::TypeError, as the store's own typed reads do.

// A text is read and written as a QString, or as its UTF-8 bytes (QByteArray) where it is a large
// record that is only parsed and written whole; both are the same stored type.
template <typename T>
concept StoredSettingType = std::same_as<T, bool> || std::same_as<T, qint64> || std::same_as<T, double> ||
    std::same_as<T, QString> || std::same_as<T, QByteArray>;

// A stored value with its default. A text default is a literal: QString has no constant form.
template <StoredSettingType T> struct SettingKey
{
    using Default = std::conditional_t<std::same_as<T, QString>, QLatin1StringView,
                                       std::conditional_t<std::same_as<T, QByteArray>, const char*, T>>;

    QLatin1StringView name;
    Default defaultValue{};
};

// A value that earlier builds offered and stored and that nothing uses any more. It is never read for
// its value; a load that reads values in a fixed order still checks its type (see checkType).
template <StoredSettingType T> struct RetiredSettingKey
{
    QLatin1StringView name;
};

namespace settings {

using Qt::Literals::StringLiterals::operator""_L1;

// Session (service). The cookie itself goes to the system's credential store under the same name and
// is kept here only while none is available.
inline constexpr SettingKey<QString> authCookie{"sonvira.auth.cookie"_L1};
inline constexpr SettingKey<QString> authOrigin{"sonvira.auth.origin"_L1};

// Player state (playback): the saved-state record as JSON text. The older key is only read, when the
// current one is absent, and never written or removed.
inline constexpr SettingKey<QByteArray> playerState{"sonvira.player.v4"_L1};
inline constexpr SettingKey<QByteArray> olderPlayerState{"sonvira.player.v3"_L1};

// Offline likes of downloaded tracks (library): the queue as a JSON object of track id to wish, and
// the user they belong to.
inline constexpr SettingKey<QString> pendingLikes{"pendingLikes"_L1};
inline constexpr SettingKey<QString> pendingLikesUser{"pendingLikesUser"_L1};

// The last answers the screens received, shown while the service cannot be reached (ui), each a
// SavedAnswer record: the home's popular list and wave, the own profile and the friends answer.
inline constexpr SettingKey<QByteArray> savedPopular{"sonvira.saved.popular"_L1};
inline constexpr SettingKey<QByteArray> savedWave{"sonvira.saved.wave"_L1};
inline constexpr SettingKey<QByteArray> savedProfile{"sonvira.saved.profile"_L1};
inline constexpr SettingKey<QByteArray> savedFriends{"sonvira.saved.friends"_L1};

// Wide-window frame (ui): whether the player view shows lyrics.
inline constexpr SettingKey<bool> desktopLyrics{"desktopLyrics"_L1, true};

// Updates (service): the version code of the optional update the listener declined at start-up.
inline constexpr SettingKey<qint64> updateSkipped{"updateSkipped"_L1};

// Appearance, in the order the theme load reads them (ThemeProvider). Enumerations are stored as
// their index. The palette choice, glow, glass, the mini player and custom backgrounds are not
// offered: those values are retired.
inline constexpr RetiredSettingKey<QString> themeId{"themeId"_L1};
inline constexpr RetiredSettingKey<bool> glowEnabled{"glowEnabled"_L1};
inline constexpr RetiredSettingKey<bool> glassEffect{"glassEffect"_L1};
inline constexpr SettingKey<double> uiRadius{"uiRadius"_L1, 14.0};
inline constexpr RetiredSettingKey<bool> dynamicAccent{"dynamicAccent"_L1};
inline constexpr SettingKey<double> fontSize{"fontSize"_L1, 1.0};
inline constexpr SettingKey<qint64> listDensity{"listDensity"_L1, 1};
inline constexpr SettingKey<bool> showCovers{"showCovers"_L1, true};
inline constexpr SettingKey<bool> showDuration{"showDuration"_L1, true};
inline constexpr SettingKey<bool> showArtist{"showArtist"_L1, true};
inline constexpr SettingKey<bool> animationsEnabled{"animationsEnabled"_L1, true};
inline constexpr RetiredSettingKey<double> miniPlayerHeight{"miniPlayerHeight"_L1};
inline constexpr RetiredSettingKey<bool> compactMiniPlayer{"compactMiniPlayer"_L1};
inline constexpr SettingKey<qint64> coverShape{"coverShape"_L1, 0};
inline constexpr SettingKey<double> coverSize{"coverSize"_L1, 52.0};
inline constexpr SettingKey<bool> showTrackNumber{"showTrackNumber"_L1, false};
inline constexpr SettingKey<bool> accentBorder{"accentBorder"_L1, false};
inline constexpr SettingKey<double> accentOpacity{"accentOpacity"_L1, 0.08};
inline constexpr RetiredSettingKey<qint64> bgType{"bgType"_L1};
inline constexpr RetiredSettingKey<qint64> bgAnim{"bgAnim"_L1};
inline constexpr RetiredSettingKey<qint64> bgGradient{"bgGradient"_L1};
inline constexpr RetiredSettingKey<bool> bgGradientMove{"bgGradientMove"_L1};
inline constexpr RetiredSettingKey<QString> bgColor{"bgColor"_L1};
inline constexpr RetiredSettingKey<QString> customBgUrl{"customBgUrl"_L1};
inline constexpr RetiredSettingKey<double> bgDim{"bgDim"_L1};
inline constexpr RetiredSettingKey<double> bgBlur{"bgBlur"_L1};
inline constexpr RetiredSettingKey<double> bgSpeed{"bgSpeed"_L1};

namespace detail {
template <StoredSettingType T> std::optional<T> stored(const KeyValueStore& store, QLatin1StringView name)
{
    const QString key(name);
    if constexpr (std::same_as<T, bool>)
        return store.getBool(key);
    else if constexpr (std::same_as<T, qint64>)
        return store.getInt(key);
    else if constexpr (std::same_as<T, double>)
        return store.getDouble(key);
    else if constexpr (std::same_as<T, QString>)
        return store.getString(key);
    else
        return store.getUtf8(key);
}
} // namespace detail

// The stored value; empty when the key is absent. Throws KeyValueStore::TypeError when the key holds
// a value of another type.
template <StoredSettingType T>
[[nodiscard]] std::optional<T> find(const KeyValueStore& store, const SettingKey<T>& key)
{
    return detail::stored<T>(store, key.name);
}

// The stored value, or the key's default when it is absent. Throws like find.
template <StoredSettingType T> [[nodiscard]] T read(const KeyValueStore& store, const SettingKey<T>& key)
{
    return find(store, key).value_or(T(key.defaultValue));
}

// Throws KeyValueStore::TypeError when the retired key holds a value of another type; nothing else.
template <StoredSettingType T> void checkType(const KeyValueStore& store, const RetiredSettingKey<T>& key)
{
    detail::stored<T>(store, key.name);
}

// Written in memory at once and on disk in the background (see KeyValueStore).
template <StoredSettingType T>
void write(KeyValueStore& store, const SettingKey<T>& key, const std::type_identity_t<T>& value)
{
    const QString name(key.name);
    if constexpr (std::same_as<T, bool>)
        store.setBool(name, value);
    else if constexpr (std::same_as<T, qint64>)
        store.setInt(name, value);
    else if constexpr (std::same_as<T, double>)
        store.setDouble(name, value);
    else if constexpr (std::same_as<T, QString>)
        store.setString(name, value);
    else
        store.setUtf8(name, value);
}

template <StoredSettingType T> void remove(KeyValueStore& store, const SettingKey<T>& key)
{
    store.remove(QString(key.name));
}

} // namespace settings
