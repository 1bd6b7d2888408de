#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/support/domain/error_diagnostics.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace korvel {

// The failed attempts of one download as the user sees it, newest first.
struct FailureGroup {
    DownloadEntity latest;
    QList<DownloadEntity> downloads;

    int count() const { return int(downloads.size()); }
    QList<qint64> ids() const;
};

// Platform, the stored code's name and the lower-cased title (else the file name).
QString failureGroupKey(const DownloadEntity& download);
// The failed downloads not dismissed, grouped by their key; groups ordered
// by their newest failure.
QList<FailureGroup> recentFailureGroups(const QList<DownloadEntity>& downloads, const QSet<qint64>& dismissed);
// The settings section ("advanced" or "files") of the first action that has one.
std::optional<QString> settingsSectionForRecommendedActions(const QList<RecommendedAction>& actions);
// The title alone when it names the platform, else "<platform> — <title>".
QString supportTicketSubject(const QString& platformLabel, const QString& title);

} // namespace korvel
