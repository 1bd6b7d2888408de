#pragma once

#include "core/platform/clock.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {
class AppDatabase;
}

namespace korvel::browser {

enum class BrowserIntentClaimStatus { acquired, inProgress, alreadyQueued, exhausted, conflict };

QString toString(BrowserIntentClaimStatus status);

struct BrowserIntentClaim {
    BrowserIntentClaimStatus status = BrowserIntentClaimStatus::conflict;
    std::optional<qint64> downloadId; // with alreadyQueued
    std::optional<int> attempt;       // with acquired
    bool operator==(const BrowserIntentClaim&) const = default;
};

// The at-most-once gate between a browser intent and its download row: a
// claim hands out an attempt number, and an outcome counts only while the
// row is still in that attempt. A stalled attempt is taken over after 900 s,
// at most three attempts in all. Each operation is one transaction, and a
// download row of the intent outranks whatever the journal row says.
class BrowserIntentJournal final {
public:
    static constexpr qint64 kTakeoverSeconds = 900;
    static constexpr int kMaxAttempts = 3;
    static constexpr qint64 kSweepSeconds = 604'800;
    static constexpr qsizetype kMaxErrorLength = 1024;

    BrowserIntentJournal(std::shared_ptr<AppDatabase> database, std::shared_ptr<const Clock> clock);

    QCoro::Task<BrowserIntentClaim> claim(QString envelopeJson, QString handoffId, int handoffVersion,
                                          QString intentId);
    QCoro::Task<bool> markQueued(QString intentId, qint64 downloadId, int attempt);
    QCoro::Task<bool> markFailed(QString intentId, QString error, int attempt);
    // The id of the intent's download row; none without one.
    QCoro::Task<std::optional<qint64>> downloadOfIntent(QString intentId);
    // The intent's download row id after marking the journal row queued;
    // none without a download row.
    QCoro::Task<std::optional<qint64>> reconcileQueuedDownload(QString intentId);

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace korvel::browser
