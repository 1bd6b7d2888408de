#include "core/database/database_worker.h"

#include <QCoreApplication>
#include <QThread>

namespace korvel {

DatabaseWorker::DatabaseWorker()
    : m_thread(new QThread)
    , m_context(new QObject)
{
    m_thread->setObjectName(QStringLiteral("database"));
    m_context->moveToThread(m_thread);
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
}

bool DatabaseWorker::isWorkerThread() const
{
    return QThread::currentThread() == m_thread;
}

} // namespace korvel
