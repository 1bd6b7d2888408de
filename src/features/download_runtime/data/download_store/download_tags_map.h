#pragma once

#include "core/database/app_database.h"
#include "core/providers/provider.h"
#include "core/providers/state_notifier.h"

#include <QStringList>
#include <map>
#include <memory>

namespace korvel {

// Download id to the tags of that download.
using DownloadTagsMap = std::map<qint64, QStringList>;

// The live map of download tags of the current database.
class DownloadTagsMapNotifier final : public StateNotifier<DownloadTagsMap> {
public:
    explicit DownloadTagsMapNotifier(std::shared_ptr<AppDatabase> database);

private:
    std::shared_ptr<AppDatabase> m_database;
    AppDatabase::WatchHandle m_watch;
};

extern const Provider<DownloadTagsMapNotifier> tagsMapProvider;

} // namespace korvel
