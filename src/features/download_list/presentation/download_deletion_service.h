#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "core/platform/timer_source.h"
#include "features/download_list/presentation/download_commands.h"
#include "features/download_list/presentation/download_file_check.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>

namespace korvel {

// The questions a deletion asks; the list's QML answers them with dialogs.
class DownloadDeleteDialogs {
public:
    enum class Choice { cancel, recordOnly, fileAndRecord };
    virtual ~DownloadDeleteDialogs() = default;
    virtual QCoro::Task<Choice> askOne(QPointer<QObject> view, QString filename) = 0;
    virtual QCoro::Task<Choice> askMany(QPointer<QObject> view, int count) = 0;
    virtual QCoro::Task<bool> confirmCleanMissing(QPointer<QObject> view, int count) = 0;
};

// Removing downloads from the history. A download whose file is still there
// is never removed without asking whether the file goes too; records whose
// files are gone are hidden at once and deleted 6 s later unless undone.
// Owned by the container, so a staging outlives the view that started it.
class DownloadDeletionService final : public QObject {
    Q_OBJECT

public:
    using View = QPointer<QObject>;
    using Accepted = std::function<QCoro::Task<>(QSet<qint64>)>;
    using Refresh = std::function<QCoro::Task<>()>;

    struct Deps {
        std::shared_ptr<DownloadCommandTarget> target;
        DownloadFeedback feedback;
        std::shared_ptr<TimerSource> timers;
        std::shared_ptr<DownloadDeleteDialogs> dialogs;
        std::shared_ptr<DownloadFileCheck> files;
        // Takes deleted ids out of the batch selection.
        std::function<void(const QSet<qint64>&)> deselect;
    };

    static constexpr std::chrono::seconds stagingDelay{6};

    explicit DownloadDeletionService(Deps deps, QObject* parent = nullptr);
    ~DownloadDeletionService() override;

    // Ids whose removal is staged; every list leaves them out.
    QSet<qint64> pendingIds() const;
    // The refresh of a paged history to run after deletions, or none.
    void setHistoryRefresh(Refresh refresh) { m_refresh = std::move(refresh); }

    QCoro::Task<> deleteOne(View view, DownloadEntity download, Accepted onAccepted = {},
                            std::function<void()> onDeleteStarted = {});
    QCoro::Task<bool> deleteMany(View view, QList<DownloadEntity> downloads, Accepted onAccepted = {},
                                 std::function<void()> onUndone = {});
    void stage(const View& view, const DownloadRecords& downloads, Accepted onAccepted = {},
               std::function<void()> onUndone = {});
    QCoro::Task<> cleanMissing(View view);
    void showClearResult(const View& view, bool deleteFiles, std::optional<int> count, int expected) const;

Q_SIGNALS:
    void pendingIdsChanged();

private:
    struct Staging;

    void addPending(const QSet<qint64>& ids);
    void removePending(const QSet<qint64>& ids);
    void undo(quint64 serial);
    void fire(quint64 serial);
    QCoro::Task<> deleteStaged(View view, QSet<qint64> ids, Accepted onAccepted);
    // Deselects the rows the target took, warns when it took fewer than the
    // `asked`, and hands them to `onAccepted`.
    QCoro::Task<> settleAccepted(View view, QSet<qint64> accepted, qsizetype asked, Accepted onAccepted);
    QCoro::Task<> deleteAndRefresh(View view, DownloadEntity download, bool deleteFile, Accepted onAccepted);
    QCoro::Task<> runRefresh(View view, Refresh refresh);

    Deps m_deps;
    Refresh m_refresh;
    // Each staging counts its ids, so one staging never shows another's rows.
    QHash<qint64, int> m_pendingCounts;
    QHash<quint64, std::shared_ptr<Staging>> m_stagings;
    quint64 m_nextSerial = 1;
};

} // namespace korvel
