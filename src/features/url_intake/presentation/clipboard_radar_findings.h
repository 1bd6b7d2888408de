#pragma once

#include "features/url_intake/domain/clipboard_findings.h"

#include <memory>

namespace korvel {

class ClipboardRadarNotifier;

// The header's view of the clipboard radar: its copied text, its preview
// while it holds one with something to show, and its loading.
class ClipboardRadarFindings final : public ClipboardFindings {
    Q_OBJECT
public:
    // A missing radar throws std::invalid_argument naming it.
    explicit ClipboardRadarFindings(std::shared_ptr<ClipboardRadarNotifier> radar, QObject* parent = nullptr);

    QString clipboardText() const override;
    std::optional<VideoPreview> preview() const override;
    bool previewLoading() const override;

private:
    std::shared_ptr<ClipboardRadarNotifier> m_radar;
};

} // namespace korvel
