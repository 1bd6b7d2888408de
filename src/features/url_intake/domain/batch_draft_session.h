#pragma once

#include "features/executions/domain/batch_draft.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <memory>

namespace korvel {

// The one draft of an open mixed batch import: it opens from pasted lines,
// takes more lines, probes its entries, records what is picked from each
// source and how it is organised, and plans the accepted executions.
// Late results of replaced or closed work are dropped by the session.
class BatchDraftSessionController {
public:
    using Progress = std::function<void(const BatchDraftSessionSnapshot&)>;

    virtual ~BatchDraftSessionController() = default;

    virtual bool isOpen() const = 0;
    virtual BatchDraftSessionSnapshot snapshot() const = 0;
    virtual BatchDraftSessionSnapshot open(QStringList lines) = 0;
    virtual BatchDraftSessionSnapshot addInputs(QStringList lines) = 0;
    virtual QCoro::Task<BatchDraftSessionSnapshot> probeAll(Progress progress) = 0;
    virtual QCoro::Task<BatchDraftSessionSnapshot> probeEntry(QString entryId) = 0;
    virtual QCoro::Task<BatchSourceEntry> loadPlaylistForSelection(QString entryId) = 0;
    virtual void resolveSourceSelection(const QString& entryId, const QString& defaultPresetJson,
                                        const SourceExecutionOrganizationRequest& organization,
                                        SourceInputScope scope, const QList<SourceSelectedEntry>& selection,
                                        const SourceBrowseResult& browseResult,
                                        const QList<std::pair<SourceSelectionKey, QString>>& requestedPresetByItem = {}) = 0;
    virtual void updateSourceOrganization(const QString& entryId,
                                          const SourceExecutionOrganizationRequest& organization) = 0;
    virtual bool remove(const QString& entryId) = 0;
    // A detached copy that later edits of this draft do not reach.
    virtual std::shared_ptr<BatchDraftSessionController> captureForAcceptance() const = 0;
    virtual BatchAcceptancePlan
    buildAcceptancePlan(const QString& batchSubmissionId, const QString& defaultPresetJson,
                        const SourceExecutionOrganizationRequest& directOrganization,
                        const QList<std::pair<QString, BatchExecutionIdentity>>& executionIdentities,
                        const QString& manualBatchTitle) const = 0;
    virtual void close() = 0;
};

} // namespace korvel
