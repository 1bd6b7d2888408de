#pragma once

#include "core/platform/clock.h"
#include "core/utils/async/lifetime.h"
#include "features/studio/domain/studio_library.h"

#include <QAbstractListModel>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class StudioJobs;
class StudioRecentJobsModel;

// Every job of the conversion queue as the studio's library lists it: a
// header per group and a row per job, under the status tab, the search and
// the grouping chosen, with the finished jobs that are selected. The
// choices live as long as the studio; a progress step changes its one row.
class StudioLibraryModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the studio")
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(QString filter READ filterName WRITE setFilter NOTIFY changed)
    Q_PROPERTY(QString groupBy READ groupByName WRITE setGroupBy NOTIFY changed)
    // The tabs shown, each {filter, labelKey, count, selected}.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY changed)
    Q_PROPERTY(int totalJobs READ totalJobs NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY changed)
    Q_PROPERTY(bool hasVisible READ hasVisible NOTIFY changed)
public:
    enum Role {
        HeaderRole = Qt::UserRole + 1,
        LabelRole,
        CountRole,
        IdRole,
        NameRole,
        StatusRole,
        MetaRole,
        // "success", "danger" or "muted".
        ToneRole,
        SelectedRole,
        FinishedRole,
        CanPlayRole,
    };
    struct Services {
        std::shared_ptr<StudioJobs> queue;
        std::shared_ptr<const Clock> clock;
    };
    // `recent` plays outputs as the recent jobs do; a missing service throws.
    StudioLibraryModel(Services services, StudioRecentJobsModel* recent, QObject* parent = nullptr);
    ~StudioLibraryModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString search() const { return m_search; }
    void setSearch(const QString& text);
    QString filterName() const;
    void setFilter(const QString& name);
    QString groupByName() const;
    void setGroupBy(const QString& name);
    QVariantList tabs() const;
    int totalJobs() const { return m_counts.all; }
    int selectedCount() const { return int(m_selection.size()); }
    bool allSelected() const;
    bool hasVisible() const { return !m_rows.isEmpty(); }
    const QSet<QString>& selection() const { return m_selection; }

    // The meta line of a job's row.
    static QString metaLine(const ConversionJob& job);

    Q_INVOKABLE void toggle(const QString& id);
    Q_INVOKABLE void toggleSelectAll();
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void play(const QString& id);
    Q_INVOKABLE void reveal(const QString& id);
    Q_INVOKABLE void retry(const QString& id);
    Q_INVOKABLE void cancel(const QString& id);
    // The view asks before a deletion; these act at once.
    Q_INVOKABLE void removeOne(const QString& id) { detach(QSet<QString>{id}, false); }
    Q_INVOKABLE void deleteOne(const QString& id) { detach(QSet<QString>{id}, true); }
    Q_INVOKABLE void removeSelected() { detach(m_selection, false); }
    Q_INVOKABLE void deleteSelected() { detach(m_selection, true); }
    QCoro::Task<> removeJobs(QSet<QString> ids, bool deleteFiles);

Q_SIGNALS:
    void changed();
    void toast(const QString& kind, const QString& message);

private:
    // A header, or a job of m_jobs.
    struct Row {
        bool header = false;
        QString label;
        int count = 0;
        const ConversionJob* job = nullptr;
    };
    void rebuild();
    void detach(QSet<QString> ids, bool deleteFiles);

    Services m_services;
    StudioRecentJobsModel* m_recent = nullptr;
    QString m_search;
    StudioStatusFilter m_filter = StudioStatusFilter::all;
    StudioGroupBy m_groupBy = StudioGroupBy::date;
    QSet<QString> m_selection;
    // The queue's jobs as last read, shared with the queue and never changed
    // here, so the rows' pointers into it hold until the next read.
    QList<ConversionJob> m_jobs;
    QList<Row> m_rows;
    QStringList m_visibleFinished;
    StudioTabCounts m_counts;
    LifetimeScope m_scope;
};

} // namespace korvel
