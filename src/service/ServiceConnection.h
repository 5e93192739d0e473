#pragma once

#include "core/QmlRootInstance.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class SessionState;

// When the service is next asked while it cannot be reached: a few seconds at first, twice as long
// after each probe without an answer, never longer than `longest`.
struct ProbeDelays
{
    int first = 3'000;
    int longest = 60'000;
};

// Whether the music service can be reached, the one place every view reads it from. It follows real
// outcomes only: the service client reports every request that got an answer (any answer) and every
// one that found no service, and the system's network information, where the platform has it, says
// when the network went away or changed. While a signed-in listener is offline the service is probed
// with growing delays (reset by a network change or "Повторить"), and the first answer, to a probe or
// any other request, brings the state back online and announces backOnline() once.
class ServiceConnection : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY stateChanged)

public:
    enum class State {
        Online,    // signed in, and the last request got an answer
        Offline,   // signed in, and the service cannot be reached
        SignedOut, // no one is signed in: nothing is probed
    };
    Q_ENUM(State)

    // Sends one request to the service; its outcome comes back through reportAnswered/reportUnreachable.
    using Probe = std::function<void()>;

    ServiceConnection(SessionState* session, Probe probe, ProbeDelays delays = {}, QObject* parent = nullptr);

    static ServiceConnection* create(QQmlEngine*, QJSEngine*)
    {
        return QmlRootInstance<ServiceConnection>::get();
    }

    State state() const { return _state; }
    bool offline() const { return _state == State::Offline; }

    // A request got an answer (whatever it said).
    void reportAnswered();
    // A request found no service: refused, unreachable, or no answer in its time.
    void reportUnreachable();
    // The system's network came up, changed or went away. A network that went away makes a
    // signed-in listener offline at once; any change has an offline listener probe at once.
    void networkChanged(bool reachable);

    // "Повторить": probes at once, with the delays starting over.
    Q_INVOKABLE void retry();

signals:
    void stateChanged();
    // Offline → online: the lists refresh, the queued likes are replayed, the session is checked.
    void backOnline();

private:
    void _setState(State state);
    void _followSignIn();
    void _planProbe();
    void _probeNow();
    void _watchSystemNetwork();

    QPointer<SessionState> _session;
    Probe _probe;
    ProbeDelays _delays;
    QTimer _probeTimer; // "probeTimer", so that a test can follow it instead of sleeping past it
    int _nextDelay;
    bool _probing = false;
    State _state = State::SignedOut;
};
