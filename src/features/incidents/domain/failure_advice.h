#pragma once

#include "core/platform/clock.h"
#include "core/utils/json.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/incidents/domain/feed_advice.h"

#include <QString>
#include <optional>

namespace korvel {

enum class AdviceAction { none, showMeHow };

// What one failure card shows: the advice (none for no advice), the line
// that the same error came back, and the offer of a person.
struct CardAdvice {
    std::optional<QString> adviceId;
    bool line = false;
    bool person = false;

    bool operator==(const CardAdvice&) const = default;
};

// A retry pressed on a failure card.
struct CardRetry {
    QString downloadKey;
    QString errorCode;
    QString adviceId;
    // When the advice was first shown for this download and error, or the
    // retry time when no showing was recorded.
    Instant shownAt{};
    Instant retriedAt{};
};

// An advice that a retry proved did not help, for one application version
// and the published advice in force then.
struct DisprovenAdvice {
    QString errorCode;
    QString adviceId;
    QString appVersion;
    // The signature of the feed advice in force; empty when none.
    QString published;
    QString downloadKey;
    Instant at{};

    bool operator==(const DisprovenAdvice&) const = default;
    bool holds(const QString& runningVersion, const std::optional<FeedAdvice>& feed) const;
    Json toJson() const;
    static std::optional<DisprovenAdvice> tryParse(const Json& json);
};

// None for an error that needs a browser context; the code's advice name otherwise.
std::optional<QString> defaultAdviceId(DownloadErrorCode code);
AdviceAction adviceAction(const QString& adviceId);

CardAdvice cardAdvice(const QString& appVersion, const std::optional<QString>& defaultId,
                      const std::optional<DisprovenAdvice>& disproven, const QString& downloadKey,
                      const QString& errorCode, const std::optional<FeedAdvice>& feed);

// A network advice shown for at least a minute before the retry, followed by
// the same error again, is disproven; nothing else is.
std::optional<DisprovenAdvice> disprovenBy(const CardRetry& retry, const QString& appVersion,
                                           const QString& newErrorCode, Instant now,
                                           const std::optional<FeedAdvice>& feed);

} // namespace korvel
