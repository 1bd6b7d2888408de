#pragma once

#include "features/library/presentation/screens/library_screen_state.h"
#include "features/library/presentation/screens/playlist_workspace_state.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// Makes the state of each library screen the shell shows, the explorer of
// Folders or the workspace of Playlist, from the parts the application
// wired once.
class LibraryScreenHost final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
public:
    // The parts are checked here, so a missing one fails when the application starts.
    LibraryScreenHost(LibraryScreenState::Parts parts, PlaylistWorkspaceState::Parts playlists,
                      QObject* parent = nullptr);

    // Opening the folders destination starts at the Library Root; the state
    // lives as long as `owner`, its view.
    Q_INVOKABLE korvel::LibraryScreenState* makeScreen(QObject* owner) const;
    // Opening the playlists destination starts at the overview's first page.
    Q_INVOKABLE korvel::PlaylistWorkspaceState* makeWorkspace(QObject* owner) const;

private:
    LibraryScreenState::Parts m_parts;
    PlaylistWorkspaceState::Parts m_playlists;
};

} // namespace korvel
