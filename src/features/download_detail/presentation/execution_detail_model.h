#pragma once

#include "features/download_detail/domain/execution_status_card.h"
#include "features/download_detail/presentation/detail_card_model.h"
#include "features/shell/presentation/right_panel_notifier.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>
#include <memory>

namespace korvel {

class DownloadsNotifier;
class FrameScheduler;
class NetworkSettingsOpener;
class PlaylistExecutionSessionList;
class SourceLoginRetry;
struct PlatformCookie;
template <class T> class AsyncValue;
template <class T> class PlaylistExecutionWatch;

// The right panel's view of an execution that shows as one item and has no
// download row yet: its pending, cancelled or failed card over the stored
// session and history summary, with the commands the home screen handed
// over. Once the execution's first download row exists the panel moves on
// to that download; once the execution is gone from the loaded list it
// closes. It moves the panel at most once, after the frame.
// The base is named in full so that the QML type registry finds it.
class ExecutionDetailModel final : public korvel::DetailCardModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the detail host for one execution")
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    // None once the view has asked the panel to move away.
    enum class Body { None, Pending, Cancelled, Failed };
    Q_ENUM(Body)

    // Every part is required: a missing one fails the construction, naming it.
    struct Deps {
        std::shared_ptr<PlaylistExecutionSessionList> sessions;
        std::shared_ptr<PlaylistExecutionWatch<QMap<QString, PlaylistExecutionHistorySummary>>> summaries;
        std::shared_ptr<DownloadsNotifier> downloads;
        std::shared_ptr<RightPanelNotifier> panel;
        std::shared_ptr<FrameScheduler> frames;
        std::shared_ptr<SourceLoginRetry> signIn;
        // The sites with a kept sign-in, for the failed card's wording.
        std::shared_ptr<AsyncValue<QList<PlatformCookie>>> cookies;
        std::shared_ptr<NetworkSettingsOpener> networkSettings;
    };

    // `session` is the execution as the panel was opened on it.
    ExecutionDetailModel(Deps deps, PlaylistExecutionSession session,
                         std::shared_ptr<const RightPanelExecutionActions> actions, QObject* parent = nullptr);

    QString headerTitle() const { return m_headerTitle; }
    Body body() const { return m_body; }
    bool busy() const { return m_busy; }
    QString thumbnailUrl() const override { return m_thumbnail; }
    QString fallbackThumbnailUrl() const override { return {}; }
    const PlaylistExecutionSession& session() const { return m_session; }

    void trigger(int index, QObject* view) override;

Q_SIGNALS:
    // A message for the person, shown as an error.
    void failed(const QString& message);

private:
    using Command = std::function<QCoro::Task<>()>;

    void refresh();
    void leave(std::function<void(RightPanelNotifier&)> change);
    bool cookieExpired(const SourceExecutionItemView& view) const;
    // Runs one command at a time: a press while one runs is dropped.
    QCoro::Task<> run(Command command);
    QCoro::Task<> runReporting(Command command);
    QCoro::Task<> remove();
    QCoro::Task<> signInAndRetry();

    Deps m_deps;
    PlaylistExecutionSession m_session;
    std::shared_ptr<const RightPanelExecutionActions> m_actions;
    QString m_headerTitle;
    QString m_thumbnail;
    QString m_sourceUrl;
    Body m_body = Body::None;
    bool m_busy = false;
    bool m_leaving = false;
};

} // namespace korvel
