#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoroTask>
#include <exception>

namespace korvel {

namespace detail {
// Logs what a detached task threw, naming the object it was started for.
void reportDetachedFailure(const QString& owner, bool ownerAlive, std::exception_ptr error);
QString detachedOwnerName(const QObject* context);

template <class T>
QCoro::Task<void> driveDetached(QCoro::Task<T> task, QPointer<const QObject> context, QString owner)
{
    try {
        co_await std::move(task);
    } catch (...) {
        reportDetachedFailure(owner, !context.isNull(), std::current_exception());
    }
}
} // namespace detail

// Runs a task that nobody awaits. The task keeps running on its own (it
// guards its own lifetime after each await); what it throws is logged under
// the name of `context`, the object it works for, instead of being lost.
template <class T>
void detach(QCoro::Task<T>&& task, const QObject* context)
{
    QString owner = detail::detachedOwnerName(context);
    QPointer<const QObject> guard(context);
    // The returned task may be dropped: the coroutine frame lives until it ends.
    [[maybe_unused]] auto running = detail::driveDetached(std::move(task), std::move(guard), std::move(owner));
}

} // namespace korvel
