#pragma once

#include "playback/AudioSource.h"
#include "playback/Loudness.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <optional>

class KeyValueStore;
class QTimer;

// Each track's loudness, measured once and kept in the store: a service track by its id, a file on
// this computer by its path and modification time (a changed file is measured again). Measuring
// runs on a thread of its own, one item at a time, so that it never takes both cores from playback.
class LoudnessStore : public QObject
{
    Q_OBJECT

public:
    LoudnessStore(KeyValueStore* store, QString mpvLibrary, QObject* parent = nullptr);
    ~LoudnessStore() override;

    // The keys an item's measurement is kept under: its track id, and for a file its path and time.
    static QStringList keysFor(const AudioSource& source);

    // The measurement kept under the first of the keys that has one.
    std::optional<Loudness> find(const QStringList& keys) const;
    // Measures the audio at `location` (a file path or a stream address) and keeps the result under
    // every key, unless one of them already has one or its measurement is on its way; measured()
    // tells when it is kept.
    void measure(const QStringList& keys, const QString& location);

signals:
    void measured(const QStringList& keys);

private:
    void load();
    void keep(const QStringList& keys, const Loudness& loudness);
    void save();

    KeyValueStore* _store;
    QString _mpvLibrary;
    QHash<QString, Loudness> _measured;
    QSet<QString> _measuring;
    bool _loaded = false;
    QTimer* _saveSoon;
    std::atomic_bool _stopping = false; // ends the measurement on its way
    QThreadPool _pool;
};
