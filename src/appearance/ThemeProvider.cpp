#include "appearance/ThemeProvider.h"

#include "core/KeyValueStore.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
// One stored value of the theme load: read into a field, or only checked for its type.
using ReadStep = std::function<void(const KeyValueStore&)>;

template <typename T> ReadStep kept(const SettingKey<T>& key, T& field)
{
    return [&key, &field](const KeyValueStore& store) { field = settings::read(store, key); };
}

// An enumeration stored as its index; an index outside the range gives its nearest end.
template <typename Enum> ReadStep keptIndex(const SettingKey<qint64>& key, Enum& field, Enum last)
{
    return [&key, &field, last](const KeyValueStore& store) {
        field = Enum(std::clamp<qint64>(settings::read(store, key), 0, qint64(last)));
    };
}

template <typename T> ReadStep checkedOnly(const RetiredSettingKey<T>& key)
{
    return [&key](const KeyValueStore& store) { settings::checkType(store, key); };
}

qreal linearChannel(qreal c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
} // namespace

ThemeProvider::ThemeProvider(KeyValueStore* store, QObject* parent) : QObject(parent), _store(store)
{
    _applyTheme();
    _load();
}

void ThemeProvider::_applyTheme()
{
    _palette = SonviraPalette::byId(u"oled"_s).value_or(SonviraPalette::all().first().second);
}

QCoro::Task<> ThemeProvider::_load()
{
    QPointer<ThemeProvider> self(this);
    if (!_store || !co_await _store->ready() || !self || !_store)
        co_return;
    try {
        _readStored(*_store);
    } catch (const KeyValueStore::TypeError&) {
        co_return; // what was read stays; the rest keeps its creation values; nothing is announced
    }
    emit changed();
}

void ThemeProvider::_readStored(const KeyValueStore& store)
{
    // The stored appearance values in the order the load reads them. The palette choice, glow, glass,
    // the mini player and custom backgrounds are not offered (the OLED palette stays active): their
    // values are only checked for their type, which still ends the load where it always has.
    const ReadStep steps[] = {
        checkedOnly(settings::themeId),
        checkedOnly(settings::glowEnabled),
        checkedOnly(settings::glassEffect),
        kept(settings::uiRadius, _uiRadius),
        checkedOnly(settings::dynamicAccent),
        kept(settings::fontSize, _fontSize),
        keptIndex(settings::listDensity, _listDensity, ListDensity::Comfortable),
        kept(settings::showCovers, _showCovers),
        kept(settings::showDuration, _showDuration),
        kept(settings::showArtist, _showArtist),
        kept(settings::animationsEnabled, _animationsEnabled),
        checkedOnly(settings::miniPlayerHeight),
        checkedOnly(settings::compactMiniPlayer),
        keptIndex(settings::coverShape, _coverShape, CoverShape::Square),
        kept(settings::coverSize, _coverSize),
        kept(settings::showTrackNumber, _showTrackNumber),
        kept(settings::accentBorder, _accentBorder),
        kept(settings::accentOpacity, _accentOpacity),
        checkedOnly(settings::bgType),
        checkedOnly(settings::bgAnim),
        checkedOnly(settings::bgGradient),
        checkedOnly(settings::bgGradientMove),
        checkedOnly(settings::bgColor),
        checkedOnly(settings::customBgUrl),
        checkedOnly(settings::bgDim),
        checkedOnly(settings::bgBlur),
        checkedOnly(settings::bgSpeed),
    };
    for (const ReadStep& step : steps)
        step(store);
}

qreal ThemeProvider::r(qreal x) const
{
    if (_uiRadius == 0)
        return 0;
    const qreal scaled = _uiRadius / 14.0 * x;
    const qreal limit = 2.5 * x;
    return limit >= 0 ? std::clamp(scaled, 0.0, limit) : std::clamp(scaled, limit, 0.0);
}

QColor ThemeProvider::mix(const QColor& from, const QColor& to, qreal t)
{
    auto lerp = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

qreal ThemeProvider::relativeLuminance(const QColor& c)
{
    return 0.2126 * linearChannel(c.redF()) + 0.7152 * linearChannel(c.greenF()) +
           0.0722 * linearChannel(c.blueF());
}

QColor ThemeProvider::textMute() const
{
    return withAlpha(text(), 0.4);
}
QColor ThemeProvider::textDim() const
{
    return withAlpha(text(), 0.65);
}
QColor ThemeProvider::border() const
{
    return withAlpha(text(), 0.09);
}
QColor ThemeProvider::borderHi() const
{
    return withAlpha(text(), 0.18);
}
QColor ThemeProvider::accentSoft() const
{
    return withAlpha(accent(), 0.13);
}
QColor ThemeProvider::surface2() const
{
    return mix(surface(), text(), 0.07);
}
QColor ThemeProvider::surface3() const
{
    return mix(surface(), text(), 0.13);
}
QColor ThemeProvider::onAccent() const
{
    return onAccentFor(accent());
}
QColor ThemeProvider::onAccentFor(const QColor& accent)
{
    return relativeLuminance(accent) > 0.45 ? Qt::black : Qt::white;
}
