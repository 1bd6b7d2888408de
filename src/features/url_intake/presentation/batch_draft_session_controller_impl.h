/*
 * Declares a controller that holds at most one draft at a time and keeps coordinators, probe
 * tokens and entry states in maps keyed by entry id beside it. The long operations are coroutines
 * with static counterparts that take a weak pointer, so a suspended probe need not keep the
 * controller alive. A probe carries the generation and token it started with, and these decide
 * whether its result may still reach the draft.
 */
#pragma once

#include "features/executions/domain/batch_acceptance_planner.h"
#include "features/url_intake/domain/batch_draft_routing_service.h"
#include "features/url_intake/domain/batch_draft_session.h"
#include "features/url_intake/presentation/batch_draft_probe_service.h"

#include <QHash>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// Forward declarations are enough, since the class holds both only through shared_ptr, which
// accepts an incomplete type here.
class SourceProbeCoordinator;
class SourceProbeCoordinatorFactory;

// The mixed batch dialog's draft over the source probes: each entry gets its
// own coordinator, and a generation for the session and a token per entry
// drop whatever a probe brings back after the session closed or reopened,
// the entry went, or a newer probe of it started.
class BatchDraftSessionControllerImpl final : public BatchDraftSessionController,
                                              public std::enable_shared_from_this<BatchDraftSessionControllerImpl> {
public:
    // A quick answer for an entry in place of a probe; none probes it.
    using PreviewEntry = std::function<QCoro::Task<std::optional<BatchDraftEntry>>(BatchDraftEntry entry)>;

    // The one way to get an instance: the constructor is private because weak_from_this yields a
    // usable pointer only for an object that a shared_ptr owns. The default previewEntry is an
    // empty std::function, and calling an empty one throws std::bad_function_call.
    static std::shared_ptr<BatchDraftSessionControllerImpl>
    create(BatchDraftRoutingService routing, std::shared_ptr<SourceProbeCoordinatorFactory> factory,
           PreviewEntry previewEntry = {});

    // The optional itself is the open state, so a draft without entries still counts as open.
    bool isOpen() const override { return m_draft.has_value(); }
    // The empty snapshot while no draft is open.
    BatchDraftSessionSnapshot snapshot() const override;
    BatchDraftSessionSnapshot open(QStringList lines) override;
    BatchDraftSessionSnapshot addInputs(QStringList lines) override;
    QCoro::Task<BatchDraftSessionSnapshot> probeAll(Progress progress) override;
    // The id comes by value because a coroutine copies such a parameter into its frame; a
    // reference could dangle after the first suspension.
    QCoro::Task<BatchDraftSessionSnapshot> probeEntry(QString entryId) override;
    QCoro::Task<BatchSourceEntry> loadPlaylistForSelection(QString entryId) override;
    // A default argument follows the static type at the call, so a call through the base interface
    // does not use the one given here.
    void resolveSourceSelection(const QString& entryId, const QString& defaultPresetJson,
                                const SourceExecutionOrganizationRequest& organization, SourceInputScope scope,
                                const QList<SourceSelectedEntry>& selection, const SourceBrowseResult& browseResult,
                                const QList<std::pair<SourceSelectionKey, QString>>& requestedPresetByItem = {}) override;
    void updateSourceOrganization(const QString& entryId,
                                  const SourceExecutionOrganizationRequest& organization) override;
    bool remove(const QString& entryId) override;
    std::shared_ptr<BatchDraftSessionController> captureForAcceptance() const override;
    BatchAcceptancePlan buildAcceptancePlan(const QString& batchSubmissionId, const QString& defaultPresetJson,
                                            const SourceExecutionOrganizationRequest& directOrganization,
                                            const QList<std::pair<QString, BatchExecutionIdentity>>& executionIdentities,
                                            const QString& manualBatchTitle) const override;
    void close() override;

    // The most entries probed at once by probeAll.
    static constexpr int kProbeWorkers = 2;

private:
    BatchDraftSessionControllerImpl(BatchDraftRoutingService routing,
                                    std::shared_ptr<SourceProbeCoordinatorFactory> factory, PreviewEntry previewEntry);

    // For example, a probe that started with generation 3 and token 1 is outdated once the session
    // is at generation 4 or the entry at token 2.
    struct ProbeStart {
        int generation = 0;
        int token = 0;
    };
    struct ProbeQueue;

    // References from here and from the two lookups below must not be held across a co_await, as a
    // close or a reopening may run meanwhile and end the draft.
    BatchDraft& openDraft();
    const BatchDraft& openDraft() const;
    const BatchDraftEntry& entryOf(const QString& entryId) const;
    const BatchSourceEntry& sourceEntryOf(const QString& entryId) const;
    std::shared_ptr<SourceProbeCoordinator> coordinatorFor(const QString& entryId);
    // The answer holds only until the next suspension, so a resumed probe has to ask again before
    // it writes.
    bool stillCurrent(const QString& entryId, const ProbeStart& start) const;
    // A null exception_ptr stands for no error.
    void setStatus(const QString& entryId, BatchDraftEntryStatus status, std::exception_ptr error = nullptr);

    // Static, because a member coroutine would keep a bare `this` in its frame, which dangles if
    // the controller dies during a suspension. The weak pointer has to be locked again after each
    // co_await.
    static QCoro::Task<BatchDraftSessionSnapshot> runProbeAll(std::weak_ptr<BatchDraftSessionControllerImpl> weak,
                                                              Progress progress);
    static QCoro::Task<> runProbeWorker(std::weak_ptr<BatchDraftSessionControllerImpl> weak,
                                        std::shared_ptr<ProbeQueue> queue, Progress progress);
    static QCoro::Task<BatchDraftSessionSnapshot> runProbeEntry(std::weak_ptr<BatchDraftSessionControllerImpl> weak,
                                                                QString entryId);
    static QCoro::Task<BatchSourceEntry> runLoadPlaylist(std::weak_ptr<BatchDraftSessionControllerImpl> weak,
                                                         QString entryId);

    BatchDraftRoutingService m_routing;
    std::shared_ptr<SourceProbeCoordinatorFactory> m_factory;
    BatchDraftProbeService m_probeService;
    BatchAcceptancePlanner m_planner;
    PreviewEntry m_previewEntry;
    QHash<QString, std::shared_ptr<SourceProbeCoordinator>> m_coordinators;
    QHash<QString, int> m_probeTokens;
    QHash<QString, BatchDraftEntryState> m_entryStates;
    std::optional<BatchDraft> m_draft;
    int m_skippedInputCount = 0;
    int m_inputCount = 0;
    // Kept outside m_draft, so emptying the optional does not set the count back and an old probe
    // cannot match a later draft.
    int m_generation = 0;
};

} // namespace korvel
