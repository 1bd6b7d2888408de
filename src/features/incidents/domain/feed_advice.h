#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// One failure advice the maker publishes in the incident feed.
struct FeedAdvice {
    QString platform;
    QString errorCode;
    QString adviceId;
    QString minAppVersion;

    QString signature() const { return adviceId + QLatin1Char('|') + minAppVersion; }
    bool operator==(const FeedAdvice&) const = default;
    // None unless an object with non-empty texts "platform", "error_code"
    // and "advice_id".
    static std::optional<FeedAdvice> tryParse(const Json& json);
};

// The "advice" list of a feed answer; anything unreadable gives none of it.
QList<FeedAdvice> parseFeedAdvice(const Json& feed);

// The advice in force for an error code on this platform and version.
std::optional<FeedAdvice> publishedAdvice(const QList<FeedAdvice>& advice, const QString& appVersion,
                                          const QString& errorCode);

} // namespace korvel
