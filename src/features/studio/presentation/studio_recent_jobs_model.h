#pragma once

#include "core/platform/clock.h"
#include "core/utils/async/lifetime.h"
#include "features/conversion/domain/conversion_job.h"

#include <QAbstractListModel>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class ClipboardService;
class PlayerScreens;
class StudioJobs;

// The newest jobs of the conversion queue, whatever queued them, with the
// actions that fit each one; a progress step changes its one row.
class StudioRecentJobsModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(int totalJobs READ totalJobs NOTIFY totalJobsChanged)
    // The log reads in the system's fixed-width face.
    Q_PROPERTY(QString fixedFontFamily READ fixedFontFamily CONSTANT)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        StatusRole,
        StatusLineRole,
        ProgressRole,
        ActiveRole,
        CanPlayRole,
    };
    struct Services {
        std::shared_ptr<StudioJobs> queue;
        std::shared_ptr<PlayerScreens> players;
        std::shared_ptr<ClipboardService> clipboard;
        std::shared_ptr<const Clock> clock;
    };
    static constexpr int kLimit = 4;

    // A missing service throws std::invalid_argument naming it.
    explicit StudioRecentJobsModel(Services services, QObject* parent = nullptr);
    ~StudioRecentJobsModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int totalJobs() const;
    QString fixedFontFamily() const;

    Q_INVOKABLE void cancel(const QString& id);
    Q_INVOKABLE void retry(const QString& id);
    Q_INVOKABLE void reveal(const QString& id);
    Q_INVOKABLE void dismiss(const QString& id);
    Q_INVOKABLE void play(const QString& id);
    // The job's captured log as it is now; empty when it has none.
    Q_INVOKABLE QString logOf(const QString& id) const;
    Q_INVOKABLE QString inputNameOf(const QString& id) const;
    Q_INVOKABLE void copyLog(const QString& text);

    // A stored failure in the words of the current language.
    static QString failureReason(const std::optional<QString>& error);
    // The status line of a job as the panel writes it.
    static QString statusLine(const ConversionJob& job);

Q_SIGNALS:
    void totalJobsChanged();
    void toast(const QString& kind, const QString& message);

private:
    void refresh();
    QCoro::Task<> copyTask(QString text);

    Services m_services;
    QList<ConversionJob> m_shown;
    QSet<QString> m_hidden;
    LifetimeScope m_scope;
};

} // namespace korvel
