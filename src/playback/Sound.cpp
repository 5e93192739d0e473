/*
 * Works out the gain and equaliser for the item being played and keeps the listener's choices in
 * the store. The audio player asks soundFor() through a callback, and updateSound() is called here
 * whenever the answer may have changed. Normalising works with two gains: _gainDb is the one in
 * use, _goalDb the one wanted. They are set equal when an item opens or a setting changes; only a
 * measurement that arrives well into an item makes them differ, and the timer then closes the gap.
 */
#include "playback/Sound.h"

#include "core/KeyValueStore.h"
#include "core/Settings.h"
#include "playback/LoudnessStore.h"

#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// The filters are computed for the rate most outputs run at; a band's own centre is exact at any rate.
constexpr double sampleRate = 48000;
constexpr std::chrono::milliseconds glideInterval{100};
constexpr double glideStepDb = 0.1; // a decibel a second

QString customId()
{
    return u"custom"_s;
}

// The listener's own curve as stored: ten gains joined by commas; anything else is flat.
equaliser::Gains curveFrom(const QString& text)
{
    equaliser::Gains gains{};
    const QStringList parts = text.split(u',');
    if (parts.size() != equaliser::bandCount)
        return gains;
    for (int band = 0; band < equaliser::bandCount; ++band) {
        bool ok = false;
        const double gain = parts[band].toDouble(&ok);
        if (!ok || !std::isfinite(gain))
            return {};
        // A gain out of range is pulled to the limit, whereas one unreadable part makes the whole
        // curve flat.
        gains[band] = std::clamp(gain, -equaliser::maxGainDb, equaliser::maxGainDb);
    }
    return gains;
}

QString textOf(const equaliser::Gains& gains)
{
    QStringList parts;
    // One decimal holds the half-decibel steps of setBand exactly, and QString::number writes a
    // point in every locale, so the commas only separate.
    for (const double gain : gains)
        parts.append(QString::number(gain, 'f', 1));
    return parts.join(u',');
}
} // namespace

Sound::Sound(KeyValueStore* store, LoudnessStore* loudness, AudioPlayer* audio, QObject* parent)
    : QObject(parent), _store(store), _loudness(loudness), _audio(audio), _glide(new QTimer(this))
{
    _glide->setInterval(glideInterval);
    connect(_glide, &QTimer::timeout, this, &Sound::stepTowardsGoal);
    connect(_loudness, &LoudnessStore::measured, this, &Sound::onMeasured);
    connect(_audio, &AudioPlayer::positionChanged, this,
            [this](qint64 positionMs) { _positionMs = positionMs; });
    _audio->setSoundFor([this](const AudioSource& source) { return soundFor(source); });
    load();
}

Sound::~Sound()
{
    // The callback captures this, so it must not outlive the object.
    if (_audio)
        _audio->setSoundFor({});
}

QCoro::Task<> Sound::load()
{
    QPointer<Sound> self(this);
    // The object may be gone when the store becomes ready, so self is checked before the members
    // are used.
    if (!co_await _store->ready() || !self)
        co_return;
    try {
        _normalize = settings::read(*_store, settings::soundNormalize);
        _targetLufs =
            std::clamp(settings::read(*_store, settings::soundTargetLufs), minTargetLufs, maxTargetLufs);
        _custom = curveFrom(settings::read(*_store, settings::soundEqualiserCustom));
        const QString preset = settings::read(*_store, settings::soundEqualiserPreset);
        const auto& presets = equaliser::presets();
        const auto known = std::find_if(presets.cbegin(), presets.cend(),
                                        [&preset](const equaliser::Preset& p) { return p.id == preset; });
        // An id that is neither the custom one nor a known preset falls back to the first preset.
        _preset = preset == customId()      ? customPreset()
                  : known != presets.cend() ? int(known - presets.cbegin())
                                            : 0;
    } catch (const KeyValueStore::TypeError&) {
        // What was read stays; the rest keeps its default.
    }
    // Reached after a type error too, so the filters and gain match whatever was read.
    _filterGains = equaliser::filterGains(curve(), sampleRate);
    _gainDb = _goalDb = gainOfCurrent();
    emit changed();
    if (_audio)
        _audio->updateSound();
}

void Sound::setNormalize(bool on)
{
    if (on == _normalize)
        return;
    _normalize = on;
    settings::write(*_store, settings::soundNormalize, on);
    // A glide still running would be heading for a goal of the old setting; the new gain applies
    // at once instead.
    _glide->stop();
    _gainDb = _goalDb = gainOfCurrent();
    emit changed();
    if (_audio)
        _audio->updateSound();
}

void Sound::setTargetLufs(double lufs)
{
    // Whole units only: -14.4 becomes -14. A small move that rounds to the present target ends
    // below without a write.
    lufs = std::clamp(std::round(lufs), minTargetLufs, maxTargetLufs);
    if (lufs == _targetLufs)
        return;
    _targetLufs = lufs;
    settings::write(*_store, settings::soundTargetLufs, lufs);
    _glide->stop();
    _gainDb = _goalDb = gainOfCurrent();
    emit changed();
    if (_audio)
        _audio->updateSound();
}

QStringList Sound::presetNames() const
{
    QStringList names;
    for (const equaliser::Preset& preset : equaliser::presets())
        names.append(preset.name);
    names.append(u"Свой"_s);
    return names;
}

void Sound::setPreset(int preset)
{
    if (preset < 0 || preset > customPreset() || preset == _preset)
        return;
    _preset = preset;
    settings::write(*_store, settings::soundEqualiserPreset,
                    preset == customPreset() ? customId() : equaliser::presets()[preset].id);
    curveChanged();
}

equaliser::Gains Sound::curve() const
{
    return _preset == customPreset() ? _custom : equaliser::presets()[_preset].gains;
}

QList<double> Sound::bands() const
{
    const equaliser::Gains gains = curve();
    return QList<double>(gains.cbegin(), gains.cend());
}

QStringList Sound::bandLabels() const
{
    QStringList labels;
    for (const double hz : equaliser::centresHz)
        labels.append(hz < 1000 ? QString::number(hz) : u"%1к"_s.arg(hz / 1000));
    return labels;
}

void Sound::setBand(int band, double gainDb)
{
    if (band < 0 || band >= equaliser::bandCount || !std::isfinite(gainDb))
        return;
    // Starts from the curve in use, so changing one band of a preset copies its other bands into
    // the custom curve, replacing the one held there.
    equaliser::Gains gains = curve();
    // Rounds to half decibels: 2.3 doubles to 4.6, rounds to 5 and gives 2.5.
    gains[band] = std::clamp(std::round(gainDb * 2) / 2, -equaliser::maxGainDb, equaliser::maxGainDb);
    // Only the custom preset may stop here; on another preset even an equal gain switches to
    // custom.
    if (_preset == customPreset() && gains == _custom)
        return;
    _custom = gains;
    settings::write(*_store, settings::soundEqualiserCustom, textOf(_custom));
    if (_preset != customPreset()) {
        _preset = customPreset();
        settings::write(*_store, settings::soundEqualiserPreset, customId());
    }
    curveChanged();
}

void Sound::curveChanged()
{
    // The filter gains are kept between calls of soundFor(), so each change of the curve has to
    // renew them before the player is told.
    _filterGains = equaliser::filterGains(curve(), sampleRate);
    emit changed();
    if (_audio)
        _audio->updateSound();
}

SoundChain Sound::soundFor(const AudioSource& source)
{
    const QStringList keys = LoudnessStore::keysFor(source);
    // A repeated call for the same item skips this block, so it neither disturbs a glide nor asks
    // for another measurement.
    if (keys != _currentKeys) {
        // Another item opens: it starts at its own gain, or unchanged until it is measured.
        _currentKeys = keys;
        // Without this, onMeasured could judge the new item by the position of the one before.
        _positionMs = 0;
        _glide->stop();
        _gainDb = _goalDb = gainOfCurrent();
        if (_normalize && !_loudness->find(keys))
            _loudness->measure(keys, source.location);
    }
    SoundChain sound;
    if (_normalize)
        sound.gainDb = _gainDb;
    if (!equaliser::isFlat(curve()))
        sound.equaliser = _filterGains;
    return sound;
}

double Sound::gainOfCurrent() const
{
    if (!_normalize)
        return 0.0;
    const std::optional<Loudness> loudness = _loudness->find(_currentKeys);
    return loudness ? loudness->gainTo(_targetLufs) : unmeasuredGainDb();
}

double Sound::unmeasuredGainDb() const
{
    // An item not yet measured is treated as one of typical loudness and peak, which keeps the
    // later correction small for ordinary material.
    return Loudness{Loudness::typicalLufs, Loudness::typicalTruePeakDb}.gainTo(_targetLufs);
}

void Sound::onMeasured(const QStringList& keys)
{
    // A result for another item is passed over; soundFor() looks in the loudness store when that
    // item opens.
    if (!_normalize || keys != _currentKeys)
        return;
    _goalDb = gainOfCurrent();
    // Near the start the gain may jump; later a jump would be heard in the middle of the music, so
    // it glides.
    if (_positionMs < settleMs) {
        _gainDb = _goalDb;
        if (_audio)
            _audio->updateSound();
    } else {
        _glide->start();
    }
}

void Sound::stepTowardsGoal()
{
    const double left = _goalDb - _gainDb;
    // The last step lands on the goal itself, which lets the exact comparison below stop the
    // timer. From -6 to -5.75 the gain goes -5.9, -5.8, -5.75.
    _gainDb = std::abs(left) <= glideStepDb ? _goalDb : _gainDb + std::copysign(glideStepDb, left);
    if (_gainDb == _goalDb)
        _glide->stop();
    if (_audio)
        _audio->updateSound();
}
