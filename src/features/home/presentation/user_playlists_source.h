#pragma once

#include "core/providers/current_value.h"
#include "features/download_runtime/domain/runtime/user_playlists.h"

#include <memory>

namespace korvel {

// The user playlists as the application holds them when asked: the store
// behind them can be rebuilt while the screens that use them live.
class UserPlaylistsSource {
public:
    virtual ~UserPlaylistsSource() = default;
    virtual std::shared_ptr<UserPlaylists> userPlaylists() const = 0;
};

// The user playlists of the download store the container holds at each ask.
template <class Store> class StoredUserPlaylists final : public UserPlaylistsSource {
public:
    explicit StoredUserPlaylists(CurrentValue<Store> store)
        : m_store(store) {}
    std::shared_ptr<UserPlaylists> userPlaylists() const override { return m_store(); }

private:
    CurrentValue<Store> m_store;
};

} // namespace korvel
