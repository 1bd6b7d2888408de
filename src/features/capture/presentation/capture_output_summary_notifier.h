#pragma once

#include "core/providers/state_notifier.h"
#include "core/utils/url/video_platform.h"
#include "features/capture/domain/capture_output_summary.h"
#include "features/settings/domain/platform_quality_preference.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace korvel {

struct ActivePresetState;
struct PresetDisplayDefaults;
struct TikTokDownloadOptions;

// The texts the summary's lines are made of, in the current language.
struct CaptureOutputLabels {
    QString maximum;
    QString bestQualityShort;
    QString bestAvailable;
    QString automatic;
    QString audioOnly;
    QString manualMode;
    QString askSubtitle;
    QString chooseQuality;
    QString subtitles;
    QString hdVideo;
    QString sdVideo;
    QString watermarkedVideo;
    QString audio;
    QString photos;

    static CaptureOutputLabels localized();
};

// What a popup download would produce: the active preset's line for every
// site (or, for a preset meant for one site, the saved choices and a
// question for the rest), and TikTok's own outputs. `collectionLabel` names
// the library collection downloads go to, where the brand has one.
CaptureOutputSummary
buildCaptureOutputSummary(const ActivePresetState& preset, const PresetDisplayDefaults& defaults,
                          const QString& downloadFolder, const CaptureOutputLabels& labels,
                          const std::optional<QString>& collectionLabel,
                          const std::vector<std::pair<VideoPlatform, PlatformQualityPreference>>& preferences,
                          const TikTokDownloadOptions& tiktok);

// The summary of the moment, recomputed from its inputs; none while it
// cannot be computed. Listeners hear only of a summary that differs.
class CaptureOutputSummaryNotifier final : public StateNotifierBase {
    Q_OBJECT
public:
    using Compute = std::function<CaptureOutputSummary()>;
    explicit CaptureOutputSummaryNotifier(Compute compute, QObject* parent = nullptr);

    const std::optional<CaptureOutputSummary>& summary() const { return m_summary; }
    // Computes again now; a failure is logged and leaves none.
    void recompute();

private:
    Compute m_compute;
    std::optional<CaptureOutputSummary> m_summary;
};

} // namespace korvel
