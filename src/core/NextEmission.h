#pragma once

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>

// Awaits the next emission of a signal without arguments of interest, resuming on a later turn of
// the event loop. Unlike qCoro(obj, &Signal), it is safe when the signal fires several times before
// the waiter resumes: the later queued calls find the wait already over instead of resuming a
// coroutine that has moved on. Resumes at once when the object is gone.
//
//   co_await nextEmission(store, &KeyValueStore::flushed);
template <typename Obj, typename Signal> auto nextEmission(Obj* obj, Signal signal)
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
        std::shared_ptr<State> state = std::make_shared<State>();

        bool await_ready() const noexcept { return obj.isNull(); }
        void await_suspend(std::coroutine_handle<> waiter)
        {
            state->waiter = waiter;
            state->connection = QObject::connect(
                obj.data(), signal, obj.data(),
                [state = state](auto&&...) {
                    if (state->fired)
                        return;
                    state->fired = true;
                    QObject::disconnect(state->connection);
                    state->waiter.resume();
                },
                Qt::QueuedConnection);
        }
        void await_resume() const noexcept {}
    };

    return Awaiter{QPointer<Obj>(obj), signal};
}
