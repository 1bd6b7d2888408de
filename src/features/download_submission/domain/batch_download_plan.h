#pragma once

#include "features/download_model/domain/entities/download_config.h"
#include "features/media_types/domain/vault_download_paths.h"

#include <QList>
#include <optional>

namespace korvel {

enum class BatchDownloadPlanOutcome { ready, skipped, cancelled, noMatch };
enum class BatchDownloadOutcome { started, skipped, failed, noMatch, cancelled };

// The plan of one item of a batch, playlist or execution run, made by its
// factories: they work out where its starts save once, from the
// configuration's own location and the base path.
struct BatchDownloadPlan {
    std::optional<Quality> quality;
    std::optional<DownloadConfig> config;
    BatchDownloadPlanOutcome outcome = BatchDownloadPlanOutcome::ready;
    bool appliesToRemaining = false;
    std::optional<QString> basePathOverride;
    bool usesConfigSelection = false;
    // Where every start of the plan saves; the road reads it as it stands.
    StartDestination destination;

    static BatchDownloadPlan forQuality(std::optional<DownloadConfig> config, Quality quality,
                                        std::optional<QString> basePathOverride = {});
    static BatchDownloadPlan forConfig(DownloadConfig config);
    static BatchDownloadPlan of(BatchDownloadPlanOutcome outcome);

    int outputCount() const;
    std::optional<QString> effectiveBasePath() const { return destination.folder(); }
    // The configuration's own location, else the base path, is the vault marker.
    bool targetsVault() const { return outcome == BatchDownloadPlanOutcome::ready && destination.intoVault; }
    BatchDownloadPlan freezeDestination(const QString& basePath) const;
    bool operator==(const BatchDownloadPlan&) const = default;

private:
    void decideDestination();
};

// The outcome of one start (a row created, abandoned, or refused with a reason).
struct DownloadStartResult {
    bool started = false;
    std::optional<QString> notice;
    bool cancelled = false;
    std::optional<QString> failureMessage;
    std::optional<qint64> downloadId;

    static DownloadStartResult cancellation() { return {false, std::nullopt, true, std::nullopt, std::nullopt}; }
    static DownloadStartResult failure(QString message) {
        return {false, std::nullopt, false, std::move(message), std::nullopt};
    }
    bool operator==(const DownloadStartResult&) const = default;
};

// The executed outcome of one plan with the rows it started.
struct BatchDownloadDecision {
    BatchDownloadOutcome outcome = BatchDownloadOutcome::skipped;
    std::optional<Quality> quality;
    std::optional<DownloadConfig> config;
    std::optional<QString> failureMessage;
    std::optional<qint64> downloadId;
    QList<qint64> startedDownloadIds;
    std::optional<QString> basePath;
    std::optional<QString> notice;
    int failedOutputCount = 0;

    static BatchDownloadDecision skipped();
    static BatchDownloadDecision cancelled();
    static BatchDownloadDecision noMatch();
    static BatchDownloadDecision fromStartResult(const DownloadStartResult& result, std::optional<QString> basePath,
                                                 std::optional<DownloadConfig> config, std::optional<Quality> quality);
    QList<qint64> linkedDownloadIds() const;
    bool operator==(const BatchDownloadDecision&) const = default;
};

} // namespace korvel
