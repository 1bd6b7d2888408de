/*
 * Turns one download's configuration into a list of settings writes and runs them in order.
 */
#include "features/url_intake/data/format_defaults_save.h"

#include "features/url_intake/domain/format_default_writes.h"
#include "features/url_intake/domain/settings_write_path.h"

#include <vector>

namespace korvel {

QCoro::Task<bool> saveFormatOverridesAsDefaults(std::shared_ptr<SettingsWritePath> settings,
                                                DownloadConfig config) {
    // `settings` keeps the write path alive for every write below.
    const int failedBefore = settings->saveFailedMarker();
    // The list is worked out once, from the state before the first write.
    const std::vector<FormatDefaultWrite> writes = formatDefaultWrites(config, settings->state());
    for (const FormatDefaultWrite& write : writes) {
        auto writing = settings->write(write);
        co_await std::move(writing);
    }
    // A refused write doesn't stop the later ones; a marker that moved meanwhile makes the answer
    // false.
    co_return settings->saveFailedMarker() == failedBefore;
}

} // namespace korvel
