#pragma once

#include <memory>

namespace korvel {

class MainWindowHost;
class PlaylistSheetOrganization;
class ProviderContainer;

// The library organisation a playlist sheet asks before a plain start, over
// the main window; none for a brand that files nothing into a library.
std::shared_ptr<PlaylistSheetOrganization> playlistSheetLibraryOrganization(ProviderContainer& container,
                                                                            std::shared_ptr<MainWindowHost> window);

} // namespace korvel
