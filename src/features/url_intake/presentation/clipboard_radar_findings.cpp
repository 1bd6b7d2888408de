/*
 * Answers from the radar's current state without keeping a copy, and repeats each radar state
 * change as changed(), so a listener reading again on that signal gets the new values.
 */
#include "features/url_intake/presentation/clipboard_radar_findings.h"

#include "core/utils/required_port.h"
#include "features/url_intake/presentation/clipboard_radar_notifier.h"

namespace korvel {

ClipboardRadarFindings::ClipboardRadarFindings(std::shared_ptr<ClipboardRadarNotifier> radar, QObject* parent)
    : ClipboardFindings(parent)
    , m_radar(requiredPort(std::move(radar), "ClipboardRadarFindings", "ClipboardRadarNotifier")) {
    connect(m_radar.get(), &StateNotifierBase::stateChanged, this, &ClipboardFindings::changed);
}

QString ClipboardRadarFindings::clipboardText() const {
    return m_radar->state().clipboardTextOrEmpty();
}

std::optional<VideoPreview> ClipboardRadarFindings::preview() const {
    const ClipboardRadarState& state = m_radar->state();
    // A preview lacking fetched metadata, a title or a thumbnail is reported as none.
    return state.hasRichInfo() ? state.preview : std::nullopt;
}

bool ClipboardRadarFindings::previewLoading() const {
    return m_radar->state().isLoading;
}

} // namespace korvel
