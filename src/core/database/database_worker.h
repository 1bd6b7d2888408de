#pragma once

#include "core/database/database_errors.h"
#include "core/errors/result.h"

#include <QCoroTask>
#include <QObject>
#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

class QThread;

namespace korvel {

// The answers of awaited calls that their threads have not taken yet. Each
// waits in the event queue of its call's own object on the awaiting thread.
class WorkerAnswers final {
public:
    void expect(QObject* home);
    void forget(QObject* home);
    // Delivers the calling thread's waiting answers now, resuming their coroutines.
    void deliverHere();

private:
    struct Waiting {
        QObject* home;
        QThread* thread;
    };
    bool isWaiting(const QObject* home);

    std::mutex m_mutex;
    std::vector<Waiting> m_waiting;
};

// A thread of its own that runs jobs one at a time, in the order they were
// posted; a job awaited from a coroutine resumes it on the awaiting thread.
// Once stopped it takes no more jobs: a call awaited after stop() fails at
// once with "database_closed" instead of waiting for a thread that is gone.
// stop() also hands its thread the answers still queued there, so a
// coroutine awaiting one ends even when no event loop runs after it.
class DatabaseWorker final {
public:
    DatabaseWorker();
    ~DatabaseWorker();
    DatabaseWorker(const DatabaseWorker&) = delete;
    DatabaseWorker& operator=(const DatabaseWorker&) = delete;

    // Queues a job for the worker thread; false (and the job dropped) once stopped.
    [[nodiscard]] bool post(std::function<void()> job);
    // Runs what is queued, then ends the thread. Idempotent.
    void stop();
    bool isWorkerThread() const;

    // Awaiting it runs `job` on the worker and yields its result (or rethrows its error).
    template <class F>
    auto call(F job);

private:
    template <class T>
    friend class WorkerCall;

    QThread* m_thread;
    QObject* m_context;
    // Shared with the calls: an answer may be taken after the worker is gone.
    std::shared_ptr<WorkerAnswers> m_answers = std::make_shared<WorkerAnswers>();
    // Guards the stop flag so that no job is queued behind the quit.
    std::mutex m_postMutex;
    bool m_stopped = false;
};

template <class T>
class WorkerCall final {
public:
    WorkerCall(DatabaseWorker& worker, std::function<T()> job)
        : m_worker(worker)
        , m_answers(worker.m_answers)
        , m_job(std::move(job))
        , m_home(new QObject)
    {
    }
    ~WorkerCall()
    {
        if (!m_home)
            return;
        m_answers->forget(m_home);
        delete m_home;
    }
    WorkerCall(WorkerCall&& other) noexcept
        : m_worker(other.m_worker)
        , m_answers(other.m_answers)
        , m_job(std::move(other.m_job))
        , m_home(std::exchange(other.m_home, nullptr))
    {
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        QObject* home = m_home;
        m_answers->expect(home);
        const bool queued = m_worker.post([this, home, handle] {
            m_outcome = runCatchingSync(m_job);
            // `home` lives on the awaiting thread, so the coroutine resumes there.
            QMetaObject::invokeMethod(home, [handle] { handle.resume(); }, Qt::QueuedConnection);
        });
        if (queued)
            return true;
        m_answers->forget(home);
        m_outcome = Caught<T>::failure(DatabaseStateError(QStringLiteral("database_closed")));
        return false;
    }
    T await_resume()
    {
        if constexpr (std::is_void_v<T>)
            m_outcome.dataOrThrow();
        else
            return std::move(m_outcome).dataOrThrow();
    }

private:
    DatabaseWorker& m_worker;
    std::shared_ptr<WorkerAnswers> m_answers;
    std::function<T()> m_job;
    QObject* m_home;
    Caught<T> m_outcome;
};

template <class F>
auto DatabaseWorker::call(F job)
{
    using T = std::invoke_result_t<F&>;
    return WorkerCall<T>(*this, std::function<T()>(std::move(job)));
}

} // namespace korvel
