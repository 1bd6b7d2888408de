#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/support/domain/error_diagnostics.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace korvel {

// The failed attempts of one download as the user sees it, newest first.
// A group refers into the list it was read from, which it shares, so that
// grouping a large list copies none of its records.
class FailureGroup {
public:
    FailureGroup(QList<DownloadEntity> source, qsizetype latest);

    const DownloadEntity& latest() const { return m_source.at(m_latest); }
    int count() const { return int(m_ids.size()); }
    const QList<qint64>& ids() const { return m_ids; }
    void add(const DownloadEntity& attempt) { m_ids.append(attempt.id); }

private:
    QList<DownloadEntity> m_source;
    qsizetype m_latest;
    QList<qint64> m_ids;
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
