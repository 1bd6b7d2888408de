#include "features/download_submission/domain/batch_download_plan.h"

namespace korvel {

BatchDownloadPlan BatchDownloadPlan::forQuality(std::optional<DownloadConfig> config, Quality quality,
                                                std::optional<QString> basePathOverride) {
    BatchDownloadPlan plan;
    plan.quality = std::move(quality);
    plan.config = std::move(config);
    plan.basePathOverride = std::move(basePathOverride);
    plan.decideDestination();
    return plan;
}

BatchDownloadPlan BatchDownloadPlan::forConfig(DownloadConfig config) {
    BatchDownloadPlan plan;
    if (!config.selectedQualities.isEmpty()) {
        plan.quality = config.selectedQualities.first();
    }
    plan.appliesToRemaining = config.applyToRemaining;
    plan.basePathOverride = config.savePathOverride;
    plan.usesConfigSelection = true;
    plan.config = std::move(config);
    plan.decideDestination();
    return plan;
}

BatchDownloadPlan BatchDownloadPlan::of(BatchDownloadPlanOutcome outcome) {
    BatchDownloadPlan plan;
    plan.outcome = outcome;
    return plan;
}

int BatchDownloadPlan::outputCount() const {
    if (outcome != BatchDownloadPlanOutcome::ready) {
        return 0;
    }
    if (!usesConfigSelection) {
        return 1;
    }
    return config ? int(config->selectedQualities.size()) : 0;
}

void BatchDownloadPlan::decideDestination() {
    destination = VaultDownloadDestination::forStart(config ? config->savePathOverride : std::nullopt,
                                                     basePathOverride);
}

BatchDownloadPlan BatchDownloadPlan::freezeDestination(const QString& basePath) const {
    if (outcome != BatchDownloadPlanOutcome::ready || effectiveBasePath() || targetsVault()) {
        return *this;
    }
    BatchDownloadPlan frozen = *this;
    frozen.basePathOverride = basePath;
    frozen.decideDestination();
    return frozen;
}

BatchDownloadDecision BatchDownloadDecision::skipped() { return {}; }

BatchDownloadDecision BatchDownloadDecision::cancelled() {
    BatchDownloadDecision decision;
    decision.outcome = BatchDownloadOutcome::cancelled;
    return decision;
}

BatchDownloadDecision BatchDownloadDecision::noMatch() {
    BatchDownloadDecision decision;
    decision.outcome = BatchDownloadOutcome::failed;
    decision.failureMessage = QStringLiteral("Requested format is not available");
    return decision;
}

BatchDownloadDecision BatchDownloadDecision::fromStartResult(const DownloadStartResult& result,
                                                             std::optional<QString> basePath,
                                                             std::optional<DownloadConfig> config,
                                                             std::optional<Quality> quality) {
    BatchDownloadDecision decision;
    if (result.started) {
        decision.outcome = BatchDownloadOutcome::started;
    } else if (result.cancelled || !result.failureMessage) {
        decision.outcome = BatchDownloadOutcome::cancelled;
    } else {
        decision.outcome = BatchDownloadOutcome::failed;
    }
    decision.failureMessage = result.failureMessage;
    decision.downloadId = result.downloadId;
    decision.notice = result.notice;
    decision.basePath = std::move(basePath);
    decision.config = std::move(config);
    decision.quality = std::move(quality);
    return decision;
}

QList<qint64> BatchDownloadDecision::linkedDownloadIds() const {
    if (!startedDownloadIds.isEmpty()) {
        return startedDownloadIds;
    }
    if (downloadId) {
        return {*downloadId};
    }
    return {};
}

} // namespace korvel
