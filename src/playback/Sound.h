#pragma once

#include "core/QmlRootInstance.h"
#include "playback/AudioPlayer.h"
#include "playback/Equaliser.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <optional>

class KeyValueStore;
class LoudnessStore;
class QTimer;

// How the music sounds: every track at one loudness (on by default, -14 LUFS) and the equaliser,
// as the settings keep them; it tells the audio player each item's filters.
//
// A track's gain comes from its measured loudness. A track not measured yet is measured as it first
// plays (a stream by a second reading of it) and plays as a typical loud master until then (-9 LUFS,
// peaks at full scale, so that it stays under the peak ceiling); the gain then moves to
// its level at once during its first 3 s, later by at most 1 dB a second, so that no jump is heard.
class Sound : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool normalize READ normalize WRITE setNormalize NOTIFY changed)
    Q_PROPERTY(double targetLufs READ targetLufs WRITE setTargetLufs NOTIFY changed)
    // The equaliser's presets by name, the listener's own curve last.
    Q_PROPERTY(QStringList presetNames READ presetNames CONSTANT)
    Q_PROPERTY(int preset READ preset WRITE setPreset NOTIFY changed)
    // The curve in dB, one gain per band, as the listener sees it.
    Q_PROPERTY(QList<double> bands READ bands NOTIFY changed)
    Q_PROPERTY(QStringList bandLabels READ bandLabels CONSTANT)
    Q_PROPERTY(double maxBandGain READ maxBandGain CONSTANT)

public:
    static constexpr double minTargetLufs = -23.0;
    static constexpr double maxTargetLufs = -8.0;
    // After this much of an item has played, its gain moves no faster than a decibel a second.
    static constexpr qint64 settleMs = 3000;

    // Reads the settings once the store is ready; until then the defaults hold.
    Sound(KeyValueStore* store, LoudnessStore* loudness, AudioPlayer* audio, QObject* parent = nullptr);
    ~Sound() override;
    static Sound* create(QQmlEngine*, QJSEngine*) { return QmlRootInstance<Sound>::get(); }

    bool normalize() const { return _normalize; }
    void setNormalize(bool on);
    double targetLufs() const { return _targetLufs; }
    void setTargetLufs(double lufs);

    QStringList presetNames() const;
    int preset() const { return _preset; }
    void setPreset(int preset);
    QList<double> bands() const;
    QStringList bandLabels() const;
    double maxBandGain() const { return equaliser::maxGainDb; }
    // Sets one band of the curve shown, which makes it the listener's own.
    Q_INVOKABLE void setBand(int band, double gainDb);

    // The filters of an item: what the audio player asks as each item opens.
    SoundChain soundFor(const AudioSource& source);

signals:
    void changed();

private:
    QCoro::Task<> load();
    int customPreset() const { return int(equaliser::presets().size()); }
    equaliser::Gains curve() const;
    void curveChanged();
    // The gain of the item that plays: by its loudness, or as a typical track's until it is known.
    double gainOfCurrent() const;
    double unmeasuredGainDb() const;
    void onMeasured(const QStringList& keys);
    void stepTowardsGoal();

    KeyValueStore* _store;
    LoudnessStore* _loudness;
    QPointer<AudioPlayer> _audio;
    bool _normalize = true;
    double _targetLufs = -14.0;
    int _preset = 0;
    equaliser::Gains _custom{};
    equaliser::Gains _filterGains{}; // what the curve asks of each band's filter

    QStringList _currentKeys; // of the item that opened last
    double _gainDb = 0;       // the gain it plays with now
    double _goalDb = 0;       // where that gain moves to
    qint64 _positionMs = 0;
    QTimer* _glide;
};
