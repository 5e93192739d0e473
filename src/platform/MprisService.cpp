/*
 * Ties the session to the bus: the constructor builds the two adaptors and listens to the session,
 * publish() makes them reachable, and from then on each stateChanged is compared with the last
 * announced state and only the differences are sent. Until publish() succeeds _bus is empty, and
 * announceChanges() and the destructor do nothing on the bus.
 */
#include "platform/MprisService.h"

#include "platform/MprisPlayerAdaptor.h"
#include "platform/MprisRootAdaptor.h"

#include <QDBusMessage>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMediaSession, "sonvira.mediasession", QtInfoMsg)

namespace {
const QString mediaKeysOff =
    u"Кнопки мультимедиа и виджеты рабочего стола недоступны: плеер управляется только из окна"_s;
} // namespace

MprisService::MprisService(MediaSession* session, QObject* parent)
    : QObject(parent), _session(session), _player(new MprisPlayerAdaptor(this, this, session))
{
    // Not kept in a member: Qt D-Bus finds adaptors among the object's children, and the parent
    // deletes them.
    new MprisRootAdaptor(this, session);
    connect(_session, &MediaSession::stateChanged, this, &MprisService::announceChanges);
    connect(_session, &MediaSession::seeked, _player, &MprisPlayerAdaptor::announceSeek);
}

MprisService::~MprisService()
{
    if (_bus) {
        _bus->unregisterService(serviceName);
        _bus->unregisterObject(objectPath);
    }
}

bool MprisService::publish(QDBusConnection bus)
{
    if (!bus.isConnected()) {
        qCDebug(lcMediaSession) << "no session bus:" << bus.lastError().message();
        qCInfo(lcMediaSession).noquote() << mediaKeysOff;
        return false;
    }
    // The object comes before the name, so a client that sees the name appear finds the interfaces
    // already there.
    if (!bus.registerObject(objectPath, this)) {
        qCDebug(lcMediaSession) << "the media session's object is taken:" << objectPath;
        qCInfo(lcMediaSession).noquote() << mediaKeysOff;
        return false;
    }
    if (!bus.registerService(serviceName)) {
        qCDebug(lcMediaSession) << "another program holds" << serviceName;
        qCInfo(lcMediaSession).noquote() << mediaKeysOff;
        // Takes back the first step, so a failed publish() leaves nothing on the bus.
        bus.unregisterObject(objectPath);
        return false;
    }
    _bus = bus;
    // The starting point for later comparisons; clients read these first values themselves.
    _announced = _session->state();
    return true;
}

void MprisService::announceChanges()
{
    const MediaSession::State now = _session->state();
    if (!_bus || now == _announced)
        return;
    const QVariantMap before = MprisPlayerAdaptor::announcedProperties(_announced);
    const QVariantMap after = MprisPlayerAdaptor::announcedProperties(now);
    _announced = now;
    QVariantMap changed;
    // A state can differ while no property does: a title that changes while the track id is empty
    // is not part of Metadata. Metadata counts as one value and is sent whole.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    if (changed.isEmpty())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(objectPath, u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s);
    // The last argument lists properties changed without a value; it is empty since every change
    // carries one.
    signal << MprisPlayerAdaptor::interfaceName << changed << QStringList();
    _bus->send(signal);
}
