#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>

// Awaits the next emission of a signal without arguments of interest, resuming on a later turn of
// the event loop. Unlike qCoro(obj, &Signal), it is safe when the signal fires several times before
// the waiter resumes: the later queued calls find the wait already over instead of resuming a
// coroutine that has moved on. Resumes at once when the object is gone. With a time limit, the
// wait also ends when the limit passes; whichever comes first resumes it, once.
//
//   co_await nextEmission(store, &KeyValueStore::flushed);
//   co_await nextEmission(root, &SonviraApp::sessionCheckEnded, 3s);
template <typename Obj, typename Signal>
auto nextEmission(Obj* obj, Signal signal, std::chrono::milliseconds limit = std::chrono::milliseconds::zero())
{
    struct State
    {
        std::coroutine_handle<> waiter;
        QMetaObject::Connection connection;
        bool fired = false;
    };

    struct Awaiter
    {
        QPointer<Obj> obj;
        Signal signal;
        std::chrono::milliseconds limit;
        std::shared_ptr<State> state = std::make_shared<State>();

        bool await_ready() const noexcept { return obj.isNull(); }
        void await_suspend(std::coroutine_handle<> waiter)
        {
            state->waiter = waiter;
            state->connection = QObject::connect(
                obj.data(), signal, obj.data(), [state = state](auto&&...) { finish(state); },
                Qt::QueuedConnection);
            if (limit > std::chrono::milliseconds::zero())
                QTimer::singleShot(limit, [state = state] { finish(state); });
        }
        static void finish(const std::shared_ptr<State>& state)
        {
            if (state->fired)
                return;
            state->fired = true;
            QObject::disconnect(state->connection);
            state->waiter.resume();
        }
        void await_resume() const noexcept {}
    };

    return Awaiter{QPointer<Obj>(obj), signal, limit};
}
