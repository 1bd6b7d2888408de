#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace korvel {

// Signing in to a site and then retrying an execution whose failure a
// sign-in resolves. One flight per execution: a second press from its row,
// retry control or menu while one runs does nothing.
class ExecutionSignIn final : public QObject {
    Q_OBJECT

public:
    using Retry = std::function<QCoro::Task<>()>;
    // Shows the site's sign-in for `sourceUrl` under `ownerKey` and runs
    // `retry` once the user signed in; reports its own errors.
    using Login = std::function<QCoro::Task<>(QPointer<QObject> view, QString ownerKey, QString sourceUrl, Retry retry)>;
    // Retries the execution's failed items.
    using RetryExecution = std::function<QCoro::Task<>(QString executionId)>;
    // Whether the list still shows the execution with a failure sign-in resolves.
    using StillOffers = std::function<bool(const QString& executionId)>;

    ExecutionSignIn(Login login, RetryExecution retry, StillOffers stillOffers, QObject* parent = nullptr);

    bool signingIn(const QString& executionId) const { return m_signingIn.contains(executionId); }
    QStringList signingInIds() const { return {m_signingIn.cbegin(), m_signingIn.cend()}; }
    QCoro::Task<> signInAndRetry(QPointer<QObject> view, QString executionId, QString sourceUrl);

Q_SIGNALS:
    void changed();

private:
    void finish(const QString& executionId);

    Login m_login;
    RetryExecution m_retry;
    StillOffers m_stillOffers;
    QSet<QString> m_signingIn;
};

} // namespace korvel
