#include "core/database/database_worker.h"

#include "core/platform/thread_priority.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace korvel {

void WorkerAnswers::expect(QObject* home)
{
    std::lock_guard lock(m_mutex);
    m_waiting.push_back({home, QThread::currentThread()});
}

void WorkerAnswers::forget(QObject* home)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_waiting, [home](const Waiting& waiting) { return waiting.home == home; });
}

bool WorkerAnswers::isWaiting(const QObject* home)
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_waiting.begin(), m_waiting.end(),
                       [home](const Waiting& waiting) { return waiting.home == home; });
}

void WorkerAnswers::deliverHere()
{
    std::vector<Waiting> waiting;
    {
        std::lock_guard lock(m_mutex);
        waiting = m_waiting;
    }
    QThread* here = QThread::currentThread();
    for (const Waiting& entry : waiting) {
        // A coroutine resumed by an earlier answer may have ended this call.
        if (entry.thread == here && isWaiting(entry.home))
            QCoreApplication::sendPostedEvents(entry.home, QEvent::MetaCall);
    }
}

DatabaseWorker::DatabaseWorker()
    : m_thread(new QThread)
    , m_context(new QObject)
{
    m_thread->setObjectName(QStringLiteral("database"));
    m_context->moveToThread(m_thread);
    // Below the GUI thread: reading a long history at start takes this
    // thread seconds of processor time, which the first frame and the
    // list's delivery would otherwise share with it half and half.
    QObject::connect(
        m_thread, &QThread::started, m_context, [] { ThreadPriority::lowerCurrentToBackground(); },
        Qt::DirectConnection);
    m_thread->start();
}

DatabaseWorker::~DatabaseWorker()
{
    stop();
    delete m_context;
    delete m_thread;
}

bool DatabaseWorker::post(std::function<void()> job)
{
    std::lock_guard lock(m_postMutex);
    if (m_stopped)
        return false;
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
    return true;
}

void DatabaseWorker::stop()
{
    {
        std::lock_guard lock(m_postMutex);
        if (m_stopped)
            return;
        m_stopped = true;
        // Quitting through the queue lets every job posted before it run first;
        // once the application object is gone nothing is delivered any more.
        QThread* thread = m_thread;
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(m_context, [thread] { thread->quit(); }, Qt::QueuedConnection);
        else
            thread->quit();
    }
    m_thread->wait();
    if (QCoreApplication::instance())
        m_answers->deliverHere();
}

bool DatabaseWorker::isWorkerThread() const
{
    return QThread::currentThread() == m_thread;
}

} // namespace korvel
