#pragma once

#include "features/downloads/domain/state/playlist_library.h"

#include <QString>
#include <functional>

namespace korvel {

// The cards of the manager's playlist tab: each group's counts and status
// text, and how the cards are laid out across the width.
struct PlaylistStats {
    int completed = 0;
    int active = 0; // active or waiting for the network
    int failed = 0;
    int playable = 0; // completed video and audio files
    QString updatedLabel;

    // `formatDate` writes the last update in the current locale.
    static PlaylistStats from(const PlaylistLibraryItem& item, const std::function<QString(const QDateTime&)>& formatDate);
    QString statusLabel(const PlaylistLibraryItem& item) const;
    // The status reads as an error only when nothing is still running.
    bool statusIsError() const { return failed > 0 && active == 0; }
};

namespace PlaylistLibraryLayout {
// 1 below 760 px (a list), 2 columns from 760 and 3 from 1180.
int columns(double width);
// A grid cell is 124 px at text scale 1, growing with the scale up to 1.6.
double cellHeight(double textScale);
} // namespace PlaylistLibraryLayout

} // namespace korvel
