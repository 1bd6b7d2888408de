#pragma once

#include "features/support/domain/incident_rules.h"

#include <QObject>

namespace korvel {

struct DownloadEntity;
class DownloadStatusWatch;

FailedRow failedRowOf(const DownloadEntity& download);

// The failed and completed downloads as incident rows, rebuilt when a
// download's status changes and never on a progress tick.
class IncidentRows final : public QObject {
    Q_OBJECT
public:
    explicit IncidentRows(DownloadStatusWatch* watch, QObject* parent = nullptr);

    const QList<FailedRow>& failed() const { return m_failed; }
    const QList<FinishedRow>& finished() const { return m_finished; }
    // The failed rows of one site and error code, in list order.
    QList<FailedRow> failedOf(const QString& site, const QString& code) const;

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    DownloadStatusWatch* m_watch;
    QList<FailedRow> m_failed;
    QList<FinishedRow> m_finished;
};

} // namespace korvel
