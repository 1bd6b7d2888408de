#include "features/download_runtime/data/download_store/download_tags_map.h"

#include "features/download_runtime/data/download_store/media_watches.h"
#include "core/utils/async/lifetime.h"

#include <QPointer>

namespace korvel {

DownloadTagsMapNotifier::DownloadTagsMapNotifier(std::shared_ptr<AppDatabase> database)
    : StateNotifier<DownloadTagsMap>({})
    , m_database(std::move(database)) {
    const Lifetime life(this);
    m_watch = MediaSql::watchAllTagsMap(*m_database, [this, life](const DownloadTagsMap& map) {
        if (life)
            setState(map);
    });
}

} // namespace korvel
