#pragma once

#include "core/errors/result.h"
#include "core/network/backend_dtos.h"
#include "core/platform/clock.h"
#include "core/services/diagnostics/crash_submission.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace korvel {

template <class T>
class AsyncValue;

// Crash reports not delivered yet, one JSON file each in the "pending_crashes"
// folder, delivered oldest first when the backend answers and the user
// allows crash reports. Until configured every operation does nothing.
class CrashOutbox final : public QObject {
    Q_OBJECT
public:
    using Sender = std::function<QCoro::Task<Result<CrashResponse>>(CrashSubmission)>;

    explicit CrashOutbox(std::shared_ptr<const Clock> clock, QObject* parent = nullptr);
    ~CrashOutbox() override;

    // The outbox of the process, configured by the process entry.
    static CrashOutbox& instance();

    void configure(QString folder, std::function<bool()> consent);
    bool isConfigured() const { return !m_folder.isEmpty(); }

    // Stores the scrubbed report; a failure is logged, never thrown.
    void enqueue(const CrashSubmission& submission);
    // Delivers the queue through the backend; answers how many were delivered.
    QCoro::Task<int> drain(std::shared_ptr<BackendService> backend);
    // One drain runs at a time and at most one more waits; a call while one
    // waits joins the waiting drain.
    QCoro::Task<int> drainWith(Sender sender);
    // Deletes the folder and every report in it.
    void clear();

    // "<crash time in microseconds>_<local id made file-safe>.json"
    static QString fileNameFor(const CrashSubmission& submission);

    static constexpr int maxFiles = 20;
    static constexpr int maxAttempts = 5;
    static constexpr std::chrono::seconds maxAge{604'800};

Q_SIGNALS:
    // One per report that the backend accepted with a readable answer.
    void delivered(const korvel::CrashSubmission& submission, const korvel::CrashResponse& response);

private:
    QCoro::Task<int> runDrain(Sender sender);
    QCoro::Task<int> drainAfter(std::shared_ptr<AsyncValue<int>> running, Sender sender);
    QStringList queueFiles() const;
    void trim() const;
    // Adds one attempt to the file; answers false when its attempts are used up.
    bool recordAttempt(const QString& path, const Json& content) const;

    std::shared_ptr<const Clock> m_clock;
    QString m_folder;
    std::function<bool()> m_consent;
    std::shared_ptr<AsyncValue<int>> m_running;
    std::shared_ptr<AsyncValue<int>> m_queued;
};

} // namespace korvel
