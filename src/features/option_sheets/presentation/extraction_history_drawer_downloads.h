#pragma once

#include "features/download_model/domain/entities/video_info.h"

#include <QList>

namespace korvel {

// What the drawer's host does with the entries the user starts from the drawer.
class ExtractionHistoryDrawerDownloads {
public:
    virtual ~ExtractionHistoryDrawerDownloads() = default;
    // A row was tapped or its options button pressed: download it with the options open.
    virtual void openWithOptions(const VideoInfo& entry) = 0;
    // Download these, in list order; blank links are already out and the
    // entries to keep already marked.
    virtual void download(const QList<VideoInfo>& entries) = 0;
};

} // namespace korvel
