#pragma once

#include "features/download_model/domain/entities/video_info.h"
#include "features/settings/domain/format_preset.h"
#include "features/download_submission/domain/batch_download_plan.h"

#include <QHash>
#include <QString>
#include <optional>

namespace korvel {

// An automatic single start whose preset matched no format: the media as
// extracted, the preset it was planned with, and the user's plan once chosen.
struct PendingHeroChoice {
    VideoInfo info;
    std::optional<BatchDownloadPlan> plan;
    FormatPresetExtended preset;
};

// The pending choices of automatic single starts by execution id. Preparing an item
// adds one and drops it once a download starts; the hero choice fills in the
// plan; cancelling, removing and disposing drop them.
class PendingHeroChoices final {
public:
    std::optional<PendingHeroChoice> find(const QString& executionId) const;
    bool contains(const QString& executionId) const { return m_choices.contains(executionId); }
    void put(const QString& executionId, PendingHeroChoice choice);
    // False when no choice is pending for the execution.
    bool choosePlan(const QString& executionId, BatchDownloadPlan plan);
    void remove(const QString& executionId);
    void clear();
    qsizetype size() const { return m_choices.size(); }

private:
    QHash<QString, PendingHeroChoice> m_choices;
};

} // namespace korvel
