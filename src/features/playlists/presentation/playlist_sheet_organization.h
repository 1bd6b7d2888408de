#pragma once

#include <QCoroTask>
#include <QStringList>
#include <memory>

namespace korvel {

class LibraryOrganizationScope;

// Where a playlist's downloads go in the library, asked before a start that
// makes neither a folder nor a player playlist.
class PlaylistSheetOrganization {
public:
    virtual ~PlaylistSheetOrganization() = default;
    // Whether such a start asks first.
    virtual bool suggests() const = 0;
    // Asks, telling how many of `videoUrls` are already downloaded; none
    // when the user cancelled.
    virtual QCoro::Task<std::shared_ptr<LibraryOrganizationScope>> ask(QStringList videoUrls,
                                                                       QString playlistTitle) = 0;
};

} // namespace korvel
