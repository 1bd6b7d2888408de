#pragma once

#include "core/providers/state_notifier.h"
#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// The commands of the execution the panel shows; the home screen builds them.
struct RightPanelExecutionActions {
    std::function<QCoro::Task<>()> retryForCurrentState;
    std::function<QCoro::Task<>()> cancel;
    std::function<QCoro::Task<>()> removeKeepingFiles;
    std::function<QCoro::Task<>()> retryFailedItems;
};

// The execution the panel shows, as far as the shell needs to know it.
struct RightPanelExecution {
    QString id;
    QString title;
};

enum class RightPanelMode { quickStart, detail };

// One panel state; two states are the same only when they are one object.
struct RightPanelState {
    RightPanelMode mode = RightPanelMode::quickStart;
    std::optional<DownloadEntity> download;
    std::optional<RightPanelExecution> execution;
    std::shared_ptr<const RightPanelExecutionActions> executionActions;
    bool autoPlay = false;
    int autoplaySerial = 0;

    bool hasContent() const { return mode == RightPanelMode::detail && (download || execution); }
};

// The application-wide state of the right panel: rows, cards, the home
// screen and the player host open a download or an execution in it.
class RightPanelNotifier : public StateNotifierBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read from the shell")
    Q_PROPERTY(bool detail READ isDetail NOTIFY stateChanged)
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY stateChanged)
    Q_PROPERTY(qint64 downloadId READ downloadId NOTIFY stateChanged)
    Q_PROPERTY(QString downloadTitle READ downloadTitle NOTIFY stateChanged)
    Q_PROPERTY(QString executionId READ executionId NOTIFY stateChanged)
    Q_PROPERTY(QString executionTitle READ executionTitle NOTIFY stateChanged)
    Q_PROPERTY(bool executionViewable READ executionViewable NOTIFY stateChanged)
    Q_PROPERTY(bool autoPlay READ autoPlay NOTIFY stateChanged)
    Q_PROPERTY(int autoplaySerial READ autoplaySerial NOTIFY stateChanged)
public:
    explicit RightPanelNotifier(QObject* parent = nullptr);

    const std::shared_ptr<const RightPanelState>& state() const { return m_state; }

    void showDetail(const DownloadEntity& download, bool autoPlay = false);
    void showExecutionDetail(RightPanelExecution execution, std::shared_ptr<const RightPanelExecutionActions> actions);
    Q_INVOKABLE void showQuickStart();
    // A floating player moved on to `download`: a panel showing another
    // download's detail follows it; quick start or no download stays.
    void followPlayback(const DownloadEntity& download);

    bool isDetail() const { return m_state->mode == RightPanelMode::detail; }
    bool hasContent() const { return m_state->hasContent(); }
    qint64 downloadId() const;
    QString downloadTitle() const;
    QString executionId() const;
    QString executionTitle() const;
    // An execution is drawn only with its commands.
    bool executionViewable() const;
    bool autoPlay() const { return m_state->autoPlay; }
    int autoplaySerial() const { return m_state->autoplaySerial; }

Q_SIGNALS:
    // The previous and the next state, for listeners that compare subjects.
    void changed(std::shared_ptr<const RightPanelState> previous, std::shared_ptr<const RightPanelState> next);

private:
    void replace(std::shared_ptr<const RightPanelState> next);

    std::shared_ptr<const RightPanelState> m_state;
    int m_autoplayCounter = 0;
};

// Whether a change of the panel's subject closes the history drawer: unless
// the mode and both ids stay the same.
bool shouldDismissHistoryDrawerForRightPanelChange(std::optional<RightPanelMode> previousMode,
                                                   std::optional<qint64> previousDownloadId,
                                                   std::optional<QString> previousExecutionId,
                                                   RightPanelMode nextMode, std::optional<qint64> nextDownloadId,
                                                   std::optional<QString> nextExecutionId);

} // namespace korvel
