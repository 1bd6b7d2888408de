/*
 * Holds the checked parts of both library screens and builds a fresh state from them for each view
 * that opens.
 */
#include "features/library/presentation/screens/library_screen_host.h"

#include "features/library/presentation/library_explorer_notifier.h"

namespace korvel {

LibraryScreenHost::LibraryScreenHost(LibraryScreenState::Parts parts, PlaylistWorkspaceState::Parts playlists,
                                     QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_playlists(std::move(playlists))
{
    LibraryScreenState::checkParts(m_parts);
    PlaylistWorkspaceState::checkParts(m_playlists);
}

LibraryScreenState* LibraryScreenHost::makeScreen(QObject* owner) const
{
    // The explorer outlives a single screen and may still stand on another node, so it is set back
    // before the new state starts watching its content.
    m_parts.explorer->select(LibrarySystemSelection{LibrarySystemNode::allFiles});
    return new LibraryScreenState(m_parts, owner);
}

PlaylistWorkspaceState* LibraryScreenHost::makeWorkspace(QObject* owner) const
{
    return new PlaylistWorkspaceState(m_playlists, owner);
}

} // namespace korvel
