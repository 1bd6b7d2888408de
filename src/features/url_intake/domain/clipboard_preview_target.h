#pragma once

#include "features/download_model/domain/entities/video_preview.h"

namespace korvel {

// Where the radar's rich preview of a copied link goes: the URL field's
// extraction shows it in its provisional row, and a failed row of the same
// link takes its title and thumbnail.
class ClipboardPreviewTarget {
public:
    virtual ~ClipboardPreviewTarget() = default;
    virtual void showClipboardPreview(const VideoPreview& preview) = 0;
};

} // namespace korvel
