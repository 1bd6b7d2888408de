#include "features/download_list/presentation/execution_sign_in.h"

#include "core/errors/result.h"
#include <exception>

namespace korvel {

namespace {

// Runs the remembered retry only while the list still shows the execution
// with a failure that sign-in resolves.
QCoro::Task<> retryIfStillFailing(QPointer<ExecutionSignIn> self, ExecutionSignIn::RetryExecution retry,
                                  ExecutionSignIn::StillOffers stillOffers, QString executionId) {
    if (!self || !stillOffers(executionId))
        co_return;
    auto retrying = retry(executionId);
    co_await std::move(retrying);
}

} // namespace

ExecutionSignIn::ExecutionSignIn(Login login, RetryExecution retry, StillOffers stillOffers, QObject* parent)
    : QObject(parent)
    , m_login(std::move(login))
    , m_retry(std::move(retry))
    , m_stillOffers(std::move(stillOffers)) {}

void ExecutionSignIn::finish(const QString& executionId) {
    if (m_signingIn.remove(executionId))
        Q_EMIT changed();
}

QCoro::Task<> ExecutionSignIn::signInAndRetry(QPointer<QObject> view, QString executionId, QString sourceUrl) {
    if (m_signingIn.contains(executionId) || !m_stillOffers(executionId))
        co_return;
    const QPointer<ExecutionSignIn> self(this);
    // The retry as it stands now: a later change of host does not redirect it.
    const RetryExecution retry = m_retry;
    const StillOffers stillOffers = m_stillOffers;
    m_signingIn.insert(executionId);
    Q_EMIT changed();
    Retry retryOnce = [self, retry, stillOffers, executionId] {
        return retryIfStillFailing(self, retry, stillOffers, executionId);
    };
    const Caught<void> signedIn =
        co_await caught(m_login(view, QStringLiteral("execution:") + executionId, sourceUrl, std::move(retryOnce)));
    if (self)
        finish(executionId);
    if (signedIn.isFailure())
        std::rethrow_exception(signedIn.exceptionOrNull());
}

} // namespace korvel
