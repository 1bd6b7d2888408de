/*
 * Groups repeated failures of the same download for the support screen and words what is shown or
 * sent about them. Failed rows are sorted by time first and grouped second, so that both the
 * groups and the ids within them come out newest first.
 */
#include "features/support/domain/failure_groups.h"

#include <QHash>
#include <algorithm>

namespace korvel {

FailureGroup::FailureGroup(QList<DownloadEntity> source, qsizetype latest)
    : m_source(std::move(source))
    , m_latest(latest)
{
}

QString failureGroupKey(const DownloadEntity& download)
{
    const std::optional<QString> stored =
        download.errorMessage ? std::optional<QString>(*download.errorMessage) : std::nullopt;
    // A failure without a recognised code still gets a key: title " My Clip " on youtube gives
    // "youtube|unknown|my clip".
    const auto code = DownloadErrorCodeX::fromStoredMessage(stored);
    const QString name = code ? toString(*code) : QStringLiteral("unknown");
    const QString title = download.title ? *download.title : download.filename;
    return download.platform + QLatin1Char('|') + name + QLatin1Char('|') + title.trimmed().toLower();
}

QList<FailureGroup> recentFailureGroups(const QList<DownloadEntity>& downloads, const QSet<qint64>& dismissed)
{
    QList<qsizetype> failed;
    for (qsizetype at = 0; at < downloads.size(); ++at) {
        const DownloadEntity& download = downloads.at(at);
        if (download.status == DownloadStatus::failed && !dismissed.contains(download.id))
            failed.append(at);
    }
    // Only positions are sorted, not the records; equal times keep the list's order.
    std::stable_sort(failed.begin(), failed.end(),
                     [&downloads](qsizetype a, qsizetype b) { return downloads.at(a).updatedAt > downloads.at(b).updatedAt; });
    QList<FailureGroup> groups;
    QHash<QString, qsizetype> index;
    for (const qsizetype at : std::as_const(failed)) {
        const DownloadEntity& download = downloads.at(at);
        const QString key = failureGroupKey(download);
        auto found = index.constFind(key);
        if (found == index.constEnd()) {
            // Groups are only appended, so a stored position stays valid while the list grows.
            found = index.insert(key, groups.size());
            // The first attempt met is the newest, hence the group's latest; the `add` below
            // counts it too.
            groups.append(FailureGroup(downloads, at));
        }
        groups[*found].add(download);
    }
    return groups;
}

std::optional<QString> settingsSectionForRecommendedActions(const QList<RecommendedAction>& actions)
{
    for (const RecommendedAction& action : actions) {
        // The order of the actions decides: updateYtdlp, freeDiskSpace, useVpn gives "files".
        switch (action.type) {
        case RecommendedActionType::checkNetwork:
        case RecommendedActionType::useVpn:
            return QStringLiteral("advanced");
        case RecommendedActionType::changeSavePath:
        case RecommendedActionType::freeDiskSpace:
            return QStringLiteral("files");
        default:
            break;
        }
    }
    return std::nullopt;
}

QString supportTicketSubject(const QString& platformLabel, const QString& title)
{
    // The match is case-sensitive: "youtube" in the title does not count as "YouTube".
    if (title.contains(platformLabel))
        return title;
    return platformLabel + QStringLiteral(" — ") + title;
}

} // namespace korvel
