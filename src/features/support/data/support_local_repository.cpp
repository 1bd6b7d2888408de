#include "features/support/data/support_local_repository.h"

#include "core/errors/app_exception.h"
#include "core/storage/preferences/preference_store.h"
#include "core/storage/preferences/preference_value.h"
#include "core/utils/async/detach.h"
#include "core/utils/json_fields.h"

namespace korvel {

namespace {

QString key() {
    return QString::fromLatin1(SupportLocalRepository::storageKey);
}

// Within its caps the value stays far below a megabyte and nests four deep.
constexpr JsonLimits kStoredStateLimits{1LL << 20, 8};

} // namespace

SupportLocalRepository::SupportLocalRepository(std::shared_ptr<PreferenceStore> preferences)
    : m_preferences(std::move(preferences)) {}

SupportLocalState SupportLocalRepository::load() const {
    try {
        const std::optional<QString> stored = m_preferences->getString(key());
        if (!stored || stored->isEmpty())
            return {};
        const Json json = parseJsonLenient(stored->toUtf8(), kStoredStateLimits);
        if (!json.is_discarded())
            return SupportLocalState::fromJson(json);
    } catch (const std::invalid_argument&) {
    } catch (const PreferenceTypeException&) {
    }
    // Not JSON, or a value of the wrong type somewhere: the whole value goes.
    detach(m_preferences->remove(key()), nullptr);
    return {};
}

QCoro::Task<> SupportLocalRepository::save(SupportLocalState state) const {
    // The store is held, not this repository: the write finishes even when it goes first.
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    auto writing = preferences->setString(key(), state.capped().toJsonText());
    const bool written = co_await std::move(writing);
    if (!written)
        throw AppException::storage(QStringLiteral("The support state could not be stored"));
}

} // namespace korvel
