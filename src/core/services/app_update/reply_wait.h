/*
 * Suspends a coroutine until a network reply has something to look at or a time limit passes. The
 * signals and the timer all lead to one function, and whichever comes first resumes the coroutine
 * and silences the others. The shared state belongs to the awaiter and the callbacks hold it
 * weakly, so a late callback finds nothing once the awaiter is gone.
 */
#pragma once

#include "core/platform/timer_source.h"

#include <QMetaObject>
#include <QNetworkReply>
#include <coroutine>
#include <memory>

namespace korvel {

// Awaits news of a reply (headers, body bytes or its end) for at most the
// given time; resumes with false when the time ran out first.
class ReplyWait final {
public:
    ReplyWait(QNetworkReply* reply, TimerSource& timers, Microseconds limit)
        : m_state(std::make_shared<State>(reply, timers, limit))
    {
    }

    bool await_ready() const noexcept
    {
        // With bytes waiting or the reply finished there is no suspension, and the result stays at
        // its initial true.
        return m_state->reply->isFinished() || m_state->reply->bytesAvailable() > 0;
    }
    void await_suspend(std::coroutine_handle<> handle)
    {
        State& state = *m_state;
        state.handle = handle;
        std::weak_ptr<State> weak = m_state;
        auto news = [weak] { fire(weak, true); };
        state.connections[0] = QObject::connect(state.reply, &QNetworkReply::readyRead, state.reply, news);
        state.connections[1] = QObject::connect(state.reply, &QNetworkReply::finished, state.reply, news);
        state.connections[2] = QObject::connect(state.reply, &QNetworkReply::metaDataChanged, state.reply, news);
        state.timer = state.timers.singleShot(state.limit, [weak] { fire(weak, false); });
    }
    bool await_resume() const noexcept { return m_state->news; }

private:
    struct State {
        State(QNetworkReply* r, TimerSource& t, Microseconds l)
            : reply(r)
            , timers(t)
            , limit(l)
        {
        }
        QNetworkReply* reply;
        TimerSource& timers;
        Microseconds limit;
        std::coroutine_handle<> handle;
        QMetaObject::Connection connections[3];
        std::unique_ptr<TimerSource::Handle> timer;
        bool fired = false;
        bool news = true;
    };

    static void fire(const std::weak_ptr<State>& weak, bool news)
    {
        const auto state = weak.lock();
        // A second signal or the timer must not resume the same handle again.
        if (!state || state->fired)
            return;
        state->fired = true;
        state->news = news;
        for (auto& connection : state->connections)
            QObject::disconnect(connection);
        if (state->timer)
            state->timer->cancel();
        // Resuming may destroy the awaiter, so everything is disconnected first and the local
        // shared pointer keeps the state alive until this returns.
        const auto handle = state->handle;
        handle.resume();
    }

    std::shared_ptr<State> m_state;
};

} // namespace korvel
