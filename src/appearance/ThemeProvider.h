#pragma once

#include "appearance/SonviraPalette.h"
#include "appearance/SonviraTheme.h"
#include "core/QmlRootInstance.h"
#include "core/Settings.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// The appearance of the app: the active palette, its derived colours, corner and font scales and the
// settings that shape track rows. Loads the stored values once after creation and then announces
// one change. Other palettes, glass and custom backgrounds are not offered: the OLED palette stays
// active and the page is its colour.
class ThemeProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(SonviraPalette palette READ palette NOTIFY changed)
    Q_PROPERTY(SonviraTheme theme READ theme NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor bg READ bg NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor text READ text NOTIFY changed)
    Q_PROPERTY(QColor textMute READ textMute NOTIFY changed)
    Q_PROPERTY(QColor textDim READ textDim NOTIFY changed)
    Q_PROPERTY(QColor border READ border NOTIFY changed)
    Q_PROPERTY(QColor borderHi READ borderHi NOTIFY changed)
    Q_PROPERTY(QColor accentSoft READ accentSoft NOTIFY changed)
    Q_PROPERTY(QColor surface2 READ surface2 NOTIFY changed)
    Q_PROPERTY(QColor surface3 READ surface3 NOTIFY changed)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY changed)
    Q_PROPERTY(qreal uiRadius READ uiRadius NOTIFY changed)
    Q_PROPERTY(qreal fontSize READ fontSize NOTIFY changed)
    Q_PROPERTY(ListDensity listDensity READ listDensity NOTIFY changed)
    Q_PROPERTY(bool showCovers READ showCovers NOTIFY changed)
    Q_PROPERTY(bool showDuration READ showDuration NOTIFY changed)
    Q_PROPERTY(bool showArtist READ showArtist NOTIFY changed)
    Q_PROPERTY(bool animationsEnabled READ animationsEnabled NOTIFY changed)
    Q_PROPERTY(CoverShape coverShape READ coverShape NOTIFY changed)
    Q_PROPERTY(qreal coverSize READ coverSize NOTIFY changed)
    Q_PROPERTY(bool showTrackNumber READ showTrackNumber NOTIFY changed)
    Q_PROPERTY(bool accentBorder READ accentBorder NOTIFY changed)
    Q_PROPERTY(qreal accentOpacity READ accentOpacity NOTIFY changed)

public:
    enum class ListDensity { Compact, Normal, Comfortable };
    Q_ENUM(ListDensity)
    enum class CoverShape { Rounded, Circle, Square };
    Q_ENUM(CoverShape)

    // Starts loading the stored values from `store` (which must outlive this object).
    explicit ThemeProvider(KeyValueStore* store, QObject* parent = nullptr);

    static ThemeProvider* create(QQmlEngine*, QJSEngine*) { return QmlRootInstance<ThemeProvider>::get(); }

    const SonviraPalette& palette() const { return _palette; }
    SonviraTheme theme() const { return SonviraTheme::build(_palette); }
    QColor accent() const { return _palette.accent(); }
    QColor bg() const { return _palette.bg(); }
    QColor surface() const { return _palette.surface(); }
    QColor text() const { return _palette.text(); }
    QColor textMute() const;
    QColor textDim() const;
    QColor border() const;
    QColor borderHi() const;
    QColor accentSoft() const;
    QColor surface2() const;
    QColor surface3() const;
    QColor onAccent() const;

    qreal uiRadius() const { return _uiRadius; }
    qreal fontSize() const { return _fontSize; }
    ListDensity listDensity() const { return _listDensity; }
    bool showCovers() const { return _showCovers; }
    bool showDuration() const { return _showDuration; }
    bool showArtist() const { return _showArtist; }
    bool animationsEnabled() const { return _animationsEnabled; }
    CoverShape coverShape() const { return _coverShape; }
    qreal coverSize() const { return _coverSize; }
    bool showTrackNumber() const { return _showTrackNumber; }
    bool accentBorder() const { return _accentBorder; }
    qreal accentOpacity() const { return _accentOpacity; }

    // The corner radius to use where the design asks for x, scaled by the user's corner setting.
    Q_INVOKABLE qreal r(qreal x) const;

    // Component-wise interpolation of alpha, red, green and blue from `from` towards `to`.
    Q_INVOKABLE static QColor mix(const QColor& from, const QColor& to, qreal t);
    // The colour at that opacity, for views that need a shade the palette does not name.
    Q_INVOKABLE static QColor alpha(const QColor& c, qreal alpha) { return withAlpha(c, alpha); }
    // WCAG 2.0 relative luminance of an sRGB colour.
    static qreal relativeLuminance(const QColor& c);
    // Black on light accents (relative luminance above 0.45), else white: onAccent() for `accent`.
    static QColor onAccentFor(const QColor& accent);

signals:
    // Announced once, at the end of a completed load.
    void changed();

private:
    QCoro::Task<> _load();
    // Throws KeyValueStore::TypeError at the first stored value of another type.
    void _readStored(const KeyValueStore& store);
    void _applyTheme();

    QPointer<KeyValueStore> _store;
    SonviraPalette _palette;
    qreal _uiRadius = settings::uiRadius.defaultValue;
    qreal _fontSize = settings::fontSize.defaultValue;
    ListDensity _listDensity = ListDensity(settings::listDensity.defaultValue);
    bool _showCovers = settings::showCovers.defaultValue;
    bool _showDuration = settings::showDuration.defaultValue;
    bool _showArtist = settings::showArtist.defaultValue;
    bool _animationsEnabled = settings::animationsEnabled.defaultValue;
    CoverShape _coverShape = CoverShape(settings::coverShape.defaultValue);
    qreal _coverSize = settings::coverSize.defaultValue;
    bool _showTrackNumber = settings::showTrackNumber.defaultValue;
    bool _accentBorder = settings::accentBorder.defaultValue;
    qreal _accentOpacity = settings::accentOpacity.defaultValue;
};
