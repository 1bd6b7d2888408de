#pragma once

#include "features/downloads/domain/entities/video_info.h"
#include "features/settings/domain/format_preset.h"
#include "features/url_intake/domain/batch_download_plan.h"

#include <QHash>
#include <QString>
#include <optional>

namespace korvel {

// An automatic single start whose preset matched no format: the media as
// extracted, the preset it was planned with and, once the user chose, the
// plan to start it with.
struct PendingHeroChoice {
    VideoInfo info;
    std::optional<BatchDownloadPlan> plan;
    FormatPresetExtended preset;
};

// The pending choices of the home screen, by execution id. The execution
// runner owns them; the controls and the choice sheet read and change them.
class PendingHeroChoices {
public:
    virtual ~PendingHeroChoices() = default;
    virtual std::optional<PendingHeroChoice> get(const QString& executionId) const = 0;
    virtual void set(const QString& executionId, PendingHeroChoice choice) = 0;
    virtual void erase(const QString& executionId) = 0;
};

// The choices kept in memory for the life of the home screen.
class InMemoryPendingHeroChoices final : public PendingHeroChoices {
public:
    std::optional<PendingHeroChoice> get(const QString& executionId) const override;
    void set(const QString& executionId, PendingHeroChoice choice) override;
    void erase(const QString& executionId) override;
    void clear() { m_choices.clear(); }

private:
    QHash<QString, PendingHeroChoice> m_choices;
};

} // namespace korvel
