#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/download_source_identity_scope.h"
#include "features/download_model/domain/entities/library_filing.h"
#include "features/download_model/domain/entities/playlist_placement.h"

#include <QString>
#include <optional>

namespace korvel {

// A new download's row. Optional values left out are stored empty.
struct NewDownload {
    QString url;
    QString filename;
    QString savePath;
    QString platform;
    QString downloadMethod;
    std::optional<QString> title;
    DownloadStatus initialStatus = DownloadStatus::pending;
    QString sourceUrl;
    std::optional<QString> thumbnail;
    std::optional<QString> uploader;
    std::optional<qint64> duration;
    std::optional<qint64> viewCount;
    std::optional<QString> uploadDate;
    std::optional<QString> qualityLabel;
    std::optional<QString> chaptersJson;
    std::optional<QString> errorMessage;
    std::optional<qint64> sectionStartMs;
    std::optional<qint64> sectionEndMs;
    std::optional<QString> executionPlanJson;
    std::optional<QString> browserIntentId;
    std::optional<QString> vaultReservationId;
    // Stamped on the row in place of the creation scopes' identity.
    std::optional<DownloadSourceIdentityScope> sourceIdentity;
    // The library collection and user playlist the row is filed into, in
    // place of the creation scopes' organisation.
    std::optional<LibraryFiling> libraryFiling;
    // The group the row joins, in place of the playlist context holder's note.
    std::optional<PlaylistPlacement> playlistPlacement;
};

// What creating or adding to a user playlist did.
struct UserPlaylistAddition {
    qint64 addedCount = 0;
    QString playlistId;
    QString title;
    bool operator==(const UserPlaylistAddition&) const = default;
};

} // namespace korvel
