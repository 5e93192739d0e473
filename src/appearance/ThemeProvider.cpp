#include "appearance/ThemeProvider.h"

#include "core/KeyValueStore.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
template <typename Enum> Enum clampedIndex(qint64 index, Enum last)
{
    return Enum(std::clamp<qint64>(index, 0, qint64(last)));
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
    KeyValueStore& s = *_store;
    try {
        s.getString(u"themeId"_s); // read, not kept: the OLED palette stays active
        s.getBool(u"glowEnabled"_s);
        s.getBool(u"glassEffect"_s); // read, not kept, like the whole background group below
        _uiRadius = s.getDouble(u"uiRadius"_s).value_or(14.0);
        s.getBool(u"dynamicAccent"_s);
        _fontSize = s.getDouble(u"fontSize"_s).value_or(1.0);
        _listDensity = clampedIndex(s.getInt(u"listDensity"_s).value_or(1), ListDensity::Comfortable);
        _showCovers = s.getBool(u"showCovers"_s).value_or(true);
        _showDuration = s.getBool(u"showDuration"_s).value_or(true);
        _showArtist = s.getBool(u"showArtist"_s).value_or(true);
        _animationsEnabled = s.getBool(u"animationsEnabled"_s).value_or(true);
        s.getDouble(u"miniPlayerHeight"_s);
        s.getBool(u"compactMiniPlayer"_s);
        _coverShape = clampedIndex(s.getInt(u"coverShape"_s).value_or(0), CoverShape::Square);
        _coverSize = s.getDouble(u"coverSize"_s).value_or(52.0);
        _showTrackNumber = s.getBool(u"showTrackNumber"_s).value_or(false);
        _accentBorder = s.getBool(u"accentBorder"_s).value_or(false);
        _accentOpacity = s.getDouble(u"accentOpacity"_s).value_or(0.08);
        s.getInt(u"bgType"_s);
        s.getInt(u"bgAnim"_s);
        s.getInt(u"bgGradient"_s);
        s.getBool(u"bgGradientMove"_s);
        s.getString(u"bgColor"_s);
        s.getString(u"customBgUrl"_s);
        s.getDouble(u"bgDim"_s);
        s.getDouble(u"bgBlur"_s);
        s.getDouble(u"bgSpeed"_s);
    } catch (const KeyValueStore::TypeError&) {
        co_return; // what was read stays; the rest keeps its creation values; nothing is announced
    }
    emit changed();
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
