/*
 * Tracks whether the service answers and plans probes while it does not. Sign-in changes, request
 * outcomes and the system's network reports all end in _setState(), which stores the state and
 * emits the signals. A probe's outcome must come back through reportAnswered() or
 * reportUnreachable(): until one of them or a sign-out clears _probing, no other probe starts.
 */
#include "service/ServiceConnection.h"

#include "core/SessionState.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

#include <algorithm>

Q_LOGGING_CATEGORY(lcConnection, "sonvira.connection", QtInfoMsg)

ServiceConnection::ServiceConnection(SessionState* session, Probe probe, ProbeDelays delays, QObject* parent)
    : QObject(parent), _session(session), _probe(std::move(probe)), _delays(delays), _nextDelay(delays.first)
{
    // The timer is a member and also a child, so that it can be found by its object name. Members
    // are destroyed before the QObject base, so it leaves the child list in time and is not
    // deleted twice.
    _probeTimer.setParent(this);
    _probeTimer.setObjectName(QStringLiteral("probeTimer"));
    _probeTimer.setSingleShot(true);
    connect(&_probeTimer, &QTimer::timeout, this, &ServiceConnection::_probeNow);
    connect(_session, &SessionState::isLoggedInChanged, this, &ServiceConnection::_followSignIn);
    // The signal tells changes only, so the present sign-in is read once here. It has to come
    // before the network check, whose report of a lost network is ignored while the state is
    // SignedOut.
    _followSignIn();
    _watchSystemNetwork();
}

void ServiceConnection::_watchSystemNetwork()
{
    // Without a back-end (no NetworkManager, for one) the outcomes of the requests alone tell.
    if (!QNetworkInformation::load(QNetworkInformation::Feature::Reachability)) {
        qCDebug(lcConnection) << "no network information on this system: requests alone tell the state";
        return;
    }
    QNetworkInformation* network = QNetworkInformation::instance();
    connect(network, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                networkChanged(reachability != QNetworkInformation::Reachability::Disconnected);
            });
    // A network that is already away at start-up brings no change signal.
    if (network->reachability() == QNetworkInformation::Reachability::Disconnected)
        networkChanged(false);
}

void ServiceConnection::_setState(State state)
{
    if (_state == state)
        return;
    // The new state is stored before the signals go out, so a slot that reads state() sees it.
    // Signing in goes from SignedOut to Online and does not announce backOnline().
    const State before = std::exchange(_state, state);
    if (state == State::Offline)
        qCInfo(lcConnection).noquote() << QStringLiteral("Нет связи с сервисом — играет то, что сохранено");
    else if (before == State::Offline && state == State::Online)
        qCInfo(lcConnection).noquote() << QStringLiteral("Связь с сервисом восстановлена");
    emit stateChanged();
    if (before == State::Offline && state == State::Online)
        emit backOnline();
}

void ServiceConnection::_followSignIn()
{
    if (_session->isLoggedIn()) {
        // Until a request says otherwise; the start-up's session check is the first to tell.
        if (_state == State::SignedOut)
            _setState(State::Online);
        return;
    }
    _probeTimer.stop();
    _probing = false;
    _nextDelay = _delays.first;
    _setState(State::SignedOut);
}

void ServiceConnection::reportAnswered()
{
    _probing = false;
    _probeTimer.stop();
    _nextDelay = _delays.first;
    if (_state == State::Offline)
        _setState(State::Online);
}

void ServiceConnection::reportUnreachable()
{
    _probing = false;
    if (_state == State::SignedOut)
        return;
    _setState(State::Offline);
    // A probe already planned keeps its time: several requests failing together neither push it
    // back nor double the delay more than once.
    if (!_probeTimer.isActive())
        _planProbe();
}

void ServiceConnection::networkChanged(bool reachable)
{
    if (!reachable) {
        reportUnreachable();
        return;
    }
    if (_state == State::Offline)
        retry();
}

// With a probe still on its way no second one is sent; the reset delay then serves the one planned
// after it.
void ServiceConnection::retry()
{
    _probeTimer.stop();
    _nextDelay = _delays.first;
    _probeNow();
}

void ServiceConnection::_planProbe()
{
    // With the default delays the waits are 3, 6, 12, 24 and 48 seconds, then 60 each time, since
    // 96 is cut to the longest.
    _probeTimer.start(_nextDelay);
    _nextDelay = std::min(_nextDelay * 2, _delays.longest);
}

void ServiceConnection::_probeNow()
{
    // One probe on its way at a time; its outcome plans the next.
    if (_state != State::Offline || _probing)
        return;
    // Set before the call, because a probe that reports its outcome at once clears the flag from
    // inside _probe().
    _probing = true;
    _probe();
}
