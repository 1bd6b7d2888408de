#include "features/download_runtime/data/download_store/download_tags_map.h"

#include "core/database/database_provider.h"
#include "features/download_runtime/data/download_store/media_watches.h"
#include "core/providers/provider_container.h"

#include <QPointer>

namespace korvel {

DownloadTagsMapNotifier::DownloadTagsMapNotifier(std::shared_ptr<AppDatabase> database)
    : StateNotifier<DownloadTagsMap>({})
    , m_database(std::move(database)) {
    const QPointer<DownloadTagsMapNotifier> self(this);
    m_watch = MediaSql::watchAllTagsMap(*m_database, [self](const DownloadTagsMap& map) {
        if (self)
            self->setState(map);
    });
}

const Provider<DownloadTagsMapNotifier>
    tagsMapProvider(QStringLiteral("tagsMapProvider"), [](ProviderRef& ref) {
        return std::make_shared<DownloadTagsMapNotifier>(ref.watchShared(databaseProvider));
    });

} // namespace korvel
