/*
 * Keeps the chosen collection id in step with the preference store and derives its label from the
 * watched collection list. The constructor reads the stored id and then starts the watch, whose
 * callbacks update the list or the state and emit changed. commit writes to the store before
 * memory, so listeners hear of a new choice only once it is stored.
 */
#include "features/library/presentation/download_collection_destination_notifier.h"

#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/library/domain/library_collection_feed.h"
#include "features/library/domain/library_path_policy.h"

namespace korvel {

// Saved choices are found under this exact key; changing it would make them read as no choice.
const QString DownloadCollectionDestinationNotifier::preferenceKey =
    QStringLiteral("dunvale_download_collection_destination_v1");

// Without a store the notifier starts with no collection, but commit needs one.
DownloadCollectionDestinationNotifier::DownloadCollectionDestinationNotifier(Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_collectionId(m_deps.store ? m_deps.store->getString(preferenceKey) : std::nullopt)
{
    // Both callbacks test this first, so a delivery after destruction returns before touching a
    // member.
    const Lifetime life(this);
    const auto onCollections = [this, life](const QList<LibraryCollection>& collections) {
        if (!life)
            return;
        m_collectionsState = CollectionsState::loaded;
        m_collections = collections;
        Q_EMIT changed();
    };
    const auto onError = [this, life](std::exception_ptr) {
        if (!life)
            return;
        // The last list stays in m_collections, but label() ignores it unless the state is loaded.
        m_collectionsState = CollectionsState::failed;
        Q_EMIT changed();
    };
    m_watch = m_deps.collections->watchCollections(onCollections, onError);
}

DownloadCollectionDestinationNotifier::~DownloadCollectionDestinationNotifier() = default;

QString DownloadCollectionDestinationNotifier::rootLabel(const QString& root)
{
    const QString normalized = LibraryPathPolicy::canonical(root);
    // "/home/media" gives "media"; "/" has an empty last segment, so the whole path is returned.
    const QString last = normalized.section(QLatin1Char('/'), -1);
    return last.isEmpty() ? normalized : last;
}

QString DownloadCollectionDestinationNotifier::label() const
{
    const auto text = [this](const QString& key) { return m_deps.tr ? m_deps.tr(key) : key; };
    if (!m_collectionId)
        return rootLabel(m_deps.libraryRoot);
    // Tested before the search, so an id is not reported as missing while the list is still on its
    // way.
    if (m_collectionsState == CollectionsState::loading)
        return text(QStringLiteral("common.loading"));
    if (m_collectionsState == CollectionsState::loaded)
        for (const LibraryCollection& c : m_collections)
            if (c.id == *m_collectionId)
                return c.name;
    return text(QStringLiteral("saveFolderRecovery.title"));
}

QCoro::Task<> DownloadCollectionDestinationNotifier::commit(std::optional<QString> collectionId)
{
    const Lifetime life(this);
    // Held locally because the notifier, and m_deps with it, may be gone before the awaits finish.
    const std::shared_ptr<PreferenceStore> store = m_deps.store;
    auto storing = collectionId ? store->setString(preferenceKey, *collectionId) : store->remove(preferenceKey);
    const bool stored = co_await std::move(storing);
    if (!stored) {
        auto reloading = store->reload();
        co_await std::move(reloading);
        throw StateError(QStringLiteral("Could not save the download destination"));
    }
    // The lifetime test must come first, as m_collectionId cannot be read once the notifier is
    // gone; an unchanged id emits nothing.
    if (!life || m_collectionId == collectionId)
        co_return;
    m_collectionId = std::move(collectionId);
    Q_EMIT changed();
}

} // namespace korvel
