#pragma once

#include "core/platform/clock.h"
#include "core/providers/state_notifier.h"
#include "features/support/domain/incident_rules.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace korvel {

// What the messages panel and its composer take from the features above
// support; each of those features links its own part in.

// The failure section's failed downloads, which the composer may attach;
// `stateChanged` follows them.
class SupportFailureRows : public StateNotifierBase {
    Q_OBJECT
public:
    using StateNotifierBase::StateNotifierBase;

    virtual QList<FailedRow> failedRows() const = 0;
    // Builds the row's card with the facts stored for it and opens the panel on it.
    virtual void talkAbout(const FailedRow& row, const std::optional<FailureFacts>& facts) = 0;
};

// The incident feed as the panel shows it; `stateChanged` follows each new feed.
class SupportIncidentFeed : public StateNotifierBase {
    Q_OBJECT
public:
    using StateNotifierBase::StateNotifierBase;

    // The team's support hours, in UTC.
    virtual QList<SupportWindowDto> supportHours() const = 0;
    virtual bool incidentListed(const QString& id) const = 0;
    // Fetches the feed again.
    virtual void refresh() = 0;
    // The text of a local line of the incidents' kinds; none for another kind.
    virtual std::optional<QString> lineText(const QString& kind, const QMap<QString, QString>& args) const = 0;
    // A site as people name it ("YouTube" for "youtube").
    virtual QString siteLabel(const QString& site) const = 0;
};

// The texts of the local lines the crash signals write.
class SupportCrashLineTexts {
public:
    virtual ~SupportCrashLineTexts() = default;
    // None for a kind of another feature.
    virtual std::optional<QString> lineText(const QString& kind, Instant at, const QMap<QString, QString>& args) const = 0;
};

// The download list's titles.
class SupportDownloadTitles {
public:
    virtual ~SupportDownloadTitles() = default;
    // None when the download is not in the list.
    virtual std::optional<QString> title(qint64 id) const = 0;
};

} // namespace korvel
