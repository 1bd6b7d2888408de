/*
 * Mirrors the database's map of all tags into provider state: the notifier opens a watch when it
 * is built and takes over each map delivered.
 */
#include "features/download_runtime/domain/runtime/download_tags_map.h"

#include "core/database/database_provider.h"
#include "core/providers/provider_container.h"

#include <QPointer>

namespace korvel {

DownloadTagsMapNotifier::DownloadTagsMapNotifier(std::shared_ptr<AppDatabase> database)
    : StateNotifier<DownloadTagsMap>({})
    , m_database(std::move(database)) {
    // The callback holds a guarded pointer, so a delivery after the notifier's end is dropped.
    const QPointer<DownloadTagsMapNotifier> self(this);
    m_watch = m_database->watchAllTagsMap([self](const DownloadTagsMap& map) {
        if (self)
            self->setState(map);
    });
}

const Provider<DownloadTagsMapNotifier>
    tagsMapProvider(QStringLiteral("tagsMapProvider"), [](ProviderRef& ref) {
        return std::make_shared<DownloadTagsMapNotifier>(ref.watchShared(databaseProvider));
    });

} // namespace korvel
