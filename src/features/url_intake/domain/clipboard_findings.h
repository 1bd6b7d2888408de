#pragma once

#include "features/download_model/domain/entities/video_preview.h"

#include <QObject>
#include <QString>
#include <optional>

namespace korvel {

// What the clipboard radar found, as the header shows it beside the URL
// field: the copied text, the preview of its media once one with something
// to show arrived, and whether that preview is still loading.
class ClipboardFindings : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Empty without a copied text.
    virtual QString clipboardText() const = 0;
    // None until a preview with a title and a thumbnail arrived.
    virtual std::optional<VideoPreview> preview() const = 0;
    virtual bool previewLoading() const = 0;

Q_SIGNALS:
    // Any of the three may have changed.
    void changed();
};

} // namespace korvel
