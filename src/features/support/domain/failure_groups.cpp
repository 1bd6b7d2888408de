#include "features/support/domain/failure_groups.h"

#include <QHash>
#include <algorithm>

namespace korvel {

QList<qint64> FailureGroup::ids() const
{
    QList<qint64> list;
    list.reserve(downloads.size());
    for (const DownloadEntity& download : downloads)
        list.append(download.id);
    return list;
}

QString failureGroupKey(const DownloadEntity& download)
{
    const std::optional<QString> stored =
        download.errorMessage ? std::optional<QString>(*download.errorMessage) : std::nullopt;
    const auto code = DownloadErrorCodeX::fromStoredMessage(stored);
    const QString name = code ? toString(*code) : QStringLiteral("unknown");
    const QString title = download.title ? *download.title : download.filename;
    return download.platform + QLatin1Char('|') + name + QLatin1Char('|') + title.trimmed().toLower();
}

QList<FailureGroup> recentFailureGroups(const QList<DownloadEntity>& downloads, const QSet<qint64>& dismissed)
{
    QList<const DownloadEntity*> failed;
    for (const DownloadEntity& download : downloads)
        if (download.status == DownloadStatus::failed && !dismissed.contains(download.id))
            failed.append(&download);
    std::stable_sort(failed.begin(), failed.end(),
                     [](const DownloadEntity* a, const DownloadEntity* b) { return a->updatedAt > b->updatedAt; });
    QList<FailureGroup> groups;
    QHash<QString, qsizetype> index;
    for (const DownloadEntity* download : failed) {
        const QString key = failureGroupKey(*download);
        auto found = index.constFind(key);
        if (found == index.constEnd()) {
            found = index.insert(key, groups.size());
            groups.append(FailureGroup{*download, {}});
        }
        groups[*found].downloads.append(*download);
    }
    return groups;
}

std::optional<QString> settingsSectionForRecommendedActions(const QList<RecommendedAction>& actions)
{
    for (const RecommendedAction& action : actions) {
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
    if (title.contains(platformLabel))
        return title;
    return platformLabel + QStringLiteral(" — ") + title;
}

} // namespace korvel
