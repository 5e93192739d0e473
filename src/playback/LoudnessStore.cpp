/*
 * Keeps measurements in a hash that is filled once from the key-value store and extended by a
 * worker running the meter. measure() marks the keys as under way; the result returns to this
 * object's thread, where keep() records it, schedules a save and announces it. The hash and the
 * set are therefore touched only on that thread, while the worker shares just the stop flag.
 */
#include "playback/LoudnessStore.h"

#include "core/KeyValueStore.h"
#include "core/Settings.h"
#include "playback/LoudnessMeter.h"
#include "playback/PlaybackLog.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {
// A measurement is written to the store this long after the last one, together with those before.
constexpr int saveDelayMs = 2000;
} // namespace

LoudnessStore::LoudnessStore(KeyValueStore* store, QString mpvLibrary, QObject* parent)
    : QObject(parent), _store(store), _mpvLibrary(std::move(mpvLibrary)), _saveSoon(new QTimer(this))
{
    _pool.setMaxThreadCount(1);
    _saveSoon->setSingleShot(true);
    _saveSoon->setInterval(saveDelayMs);
    connect(_saveSoon, &QTimer::timeout, this, &LoudnessStore::save);
    // measure() may be called before the store opens; load() then merges into what is already
    // there.
    if (_store->isReady())
        load();
    else
        connect(_store, &KeyValueStore::opened, this, &LoudnessStore::load);
}

LoudnessStore::~LoudnessStore()
{
    // The order matters: the flag ends the running measurement, clear() drops the queued ones, and
    // the wait ensures that no worker still reads the flag when it is destroyed. A save still
    // pending is then written at once, as its timer will not fire any more.
    _stopping = true;
    _pool.clear();
    _pool.waitForDone();
    if (_saveSoon->isActive())
        save();
}

// A file with a track id gets two keys, so either finds its measurement. A stream without an id
// gets none, and measure() ignores it.
QStringList LoudnessStore::keysFor(const AudioSource& source)
{
    QStringList keys;
    if (!source.tag.id.isEmpty())
        keys.append(u"track:"_s + source.tag.id);
    if (source.kind == AudioSource::Kind::File) {
        const QFileInfo file(source.location);
        keys.append(
            u"file:%1|%2"_s.arg(file.absoluteFilePath()).arg(file.lastModified().toMSecsSinceEpoch()));
    }
    return keys;
}

std::optional<Loudness> LoudnessStore::find(const QStringList& keys) const
{
    for (const QString& key : keys) {
        if (const auto it = _measured.constFind(key); it != _measured.cend())
            return *it;
    }
    return std::nullopt;
}

void LoudnessStore::measure(const QStringList& keys, const QString& location)
{
    if (keys.isEmpty() || find(keys))
        return;
    for (const QString& key : keys) {
        // One shared key is enough to treat the item as already under way.
        if (_measuring.contains(key))
            return;
    }
    for (const QString& key : keys)
        _measuring.insert(key);
    QPointer<LoudnessStore> self(this);
    // Arguments are copied for the worker, but an atomic cannot be copied and the worker must see
    // later changes, hence the reference.
    QtConcurrent::run(&_pool, loudnessMeter::measure, _mpvLibrary, location, std::cref(_stopping))
        .then(this, [this, self, keys](const std::optional<Loudness>& loudness) {
            if (!self)
                return;
            // Released after a failure too, so that a later call can try again.
            for (const QString& key : keys)
                _measuring.remove(key);
            if (loudness)
                keep(keys, *loudness);
        });
}

void LoudnessStore::keep(const QStringList& keys, const Loudness& loudness)
{
    for (const QString& key : keys)
        _measured.insert(key, loudness);
    // Starting a running timer restarts it, so results less than two seconds apart share one
    // write.
    _saveSoon->start();
    emit measured(keys);
}

void LoudnessStore::load()
{
    if (_loaded)
        return;
    _loaded = true;
    QByteArray stored;
    try {
        stored = settings::read(*_store, settings::loudness);
    } catch (const KeyValueStore::TypeError&) {
        qCWarning(lcPlayer) << "Сохранённая громкость треков не прочитана: они будут измерены заново";
        return;
    }
    // Each entry is [integrated LUFS, true peak dBTP]; one that does not read is measured again.
    const QJsonObject entries = QJsonDocument::fromJson(stored).object();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const QJsonArray values = it.value().toArray();
        // A measurement made before loading is newer than the stored one and wins.
        if (values.size() == 2 && values[0].isDouble() && values[1].isDouble() &&
            !_measured.contains(it.key()))
            _measured.insert(it.key(), Loudness{values[0].toDouble(), values[1].toDouble()});
    }
}

void LoudnessStore::save()
{
    QJsonObject entries;
    for (auto it = _measured.cbegin(); it != _measured.cend(); ++it) {
        // JSON has no infinity: silence is kept as far below any music.
        const auto finite = [](double value) { return std::isfinite(value) ? value : -200.0; };
        // Read back, -200 acts as infinity did: as loudness it is under the -70 gate, and as peak
        // it allows 199 dB, more than any gain needed.
        entries.insert(it.key(), QJsonArray{finite(it->integratedLufs), finite(it->truePeakDb)});
    }
    settings::write(*_store, settings::loudness, QJsonDocument(entries).toJson(QJsonDocument::Compact));
}
