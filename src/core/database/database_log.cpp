/*
 * Passes database log events to the application logger on the main thread: directly when already
 * there or when no application object exists, otherwise through the main loop's queue.
 */
#include "core/database/database_log.h"

#include <QCoreApplication>
#include <QThread>

namespace korvel {

void DatabaseLog::onMainThread(std::function<void()> log)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        log();
    else
        QMetaObject::invokeMethod(app, std::move(log), Qt::QueuedConnection);
}

void DatabaseLog::info(const QString& message)
{
    // The message is captured by value because a queued call runs after this method has returned;
    // the logger is captured by reference and must outlive the queue.
    onMainThread([&logger = m_logger, message] { logger.info(message); });
}

void DatabaseLog::warning(const QString& message, const std::optional<LogError>& error, const std::optional<StackTrace>& stack)
{
    onMainThread([&logger = m_logger, message, error, stack] { logger.warning(message, error, stack); });
}

void DatabaseLog::error(const QString& message, const std::optional<LogError>& error, const std::optional<StackTrace>& stack)
{
    onMainThread([&logger = m_logger, message, error, stack] { logger.error(message, error, stack); });
}

} // namespace korvel
