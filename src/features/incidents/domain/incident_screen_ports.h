#pragma once

#include "core/network/support_records.h"

#include <QCoroTask>
#include <QString>

namespace korvel {

// Records that the user saw an incident's revision, with the corrections
// of what they saw before.
class IncidentSeenLog {
public:
    virtual ~IncidentSeenLog() = default;
    virtual QCoro::Task<> record(IncidentDto incident) = 0;
};

// Brings the engine up to a published fix and retries the failed downloads
// of its site and error.
class FixRetries {
public:
    virtual ~FixRetries() = default;
    virtual QCoro::Task<> tryAgain(QString site, QString code) = 0;
};

// Notes that a failure card showed an advice.
class AdviceShownLog {
public:
    virtual ~AdviceShownLog() = default;
    virtual void cardShown(const QString& adviceId, const QString& downloadKey, const QString& errorCode) = 0;
};

// Follows a retry from a failure card, so that the same error coming back
// after it can disprove the card's advice.
class AdviceRetryLog {
public:
    virtual ~AdviceRetryLog() = default;
    virtual void cardRetried(qint64 downloadId, const QString& adviceId, const QString& downloadKey,
                             const QString& errorCode) = 0;
    // The retry was not taken; the download's retry is no longer followed.
    virtual void cardRetryRefused(qint64 downloadId) = 0;
};

} // namespace korvel
