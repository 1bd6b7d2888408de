/*
 * Holds one on/off choice in memory and mirrors it to the preference store under a single key.
 * set() flips the held value and signals before it writes, while reset() removes the key and then
 * takes the value back from the store through reread(). choose() and flip() start set() without
 * waiting for its end.
 */
#include "features/settings/presentation/playlist_organization_suggestions.h"

#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"

#include <QPointer>
#include <exception>
#include <stdexcept>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {
const QString suggestionsKey = u"dunvale_playlist_organization_suggestions_v1"_s;
}

PlaylistOrganizationSuggestions::PlaylistOrganizationSuggestions(std::shared_ptr<PreferenceStore> preferences,
                                                                 QObject* parent)
    : QObject(parent)
    , m_preferences(std::move(preferences))
{
    if (!m_preferences)
        throw std::invalid_argument("PlaylistOrganizationSuggestions needs the preference store");
    // No stored value means on, the same default reread() uses, so a removed key gives on.
    m_on = m_preferences->getBool(suggestionsKey).value_or(true);
}

QCoro::Task<> PlaylistOrganizationSuggestions::set(bool on)
{
    if (m_on != on) {
        m_on = on;
        Q_EMIT changed();
    }
    // The coroutine's own share keeps the store alive should this object go while the write is
    // waiting.
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    auto writing = preferences->setBool(suggestionsKey, on);
    co_await std::move(writing);
}

QCoro::Task<> PlaylistOrganizationSuggestions::reset()
{
    QPointer<PlaylistOrganizationSuggestions> self(this);
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    bool removed = false;
    std::exception_ptr failure;
    try {
        auto removing = preferences->remove(suggestionsKey);
        removed = co_await std::move(removing);
    } catch (...) {
        // A throw is kept until the store has been reloaded, since a handler cannot co_await.
        failure = std::current_exception();
    }
    auto reloading = preferences->reload();
    co_await std::move(reloading);
    if (self)
        reread();
    if (failure)
        std::rethrow_exception(failure);
    if (!removed)
        throw std::runtime_error("Storage refused the playlist suggestions reset");
}

void PlaylistOrganizationSuggestions::choose(bool on)
{
    detach(set(on), this);
}

void PlaylistOrganizationSuggestions::flip()
{
    choose(!m_on);
}

void PlaylistOrganizationSuggestions::reread()
{
    const bool on = m_preferences->getBool(suggestionsKey).value_or(true);
    if (on == m_on)
        return;
    m_on = on;
    Q_EMIT changed();
}

} // namespace korvel
