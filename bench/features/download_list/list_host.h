#pragma once

// The home list as the benchmarks draw it: an item model, the controller
// the list view reads, and an opener that shows no toasts.
#include "features/download_list/presentation/download_file_check.h"
#include "../../../tests/features/download_list/recording_studio_launcher.h"
#include "features/download_list/presentation/download_list_controller.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/download_list/presentation/download_opener.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "../../../tests/features/download_list/fake_command_target.h"
#include "../../../tests/support/fixed_snack_bar_host.h"

#include <memory>

namespace korvel::bench {

inline DownloadListController::Deps listHostDeps(std::shared_ptr<DownloadListItemModel> model) {
    DownloadListController::Deps deps;
    deps.model = std::move(model);
    // Nothing is picked.
    deps.selection = {std::make_shared<const StateNotifier<QList<qint64>>>(QList<qint64>{}),
                      [](const QList<qint64>&) {}};
    // No window: the opener's toasts show nothing.
    DownloadOpener::Deps opener{.target = std::make_shared<test::FakeCommandTarget>(),
                                .feedback = DownloadFeedback(std::make_shared<test::FixedSnackBarHost>())};
    opener.queue = std::make_shared<PlaybackQueueNotifier>();
    opener.files = std::make_shared<DiskDownloadFileCheck>();
    opener.studio = std::make_shared<korvel::test::RecordingStudioLauncher>();
    deps.opener = std::make_shared<DownloadOpener>(opener);
    return deps;
}

} // namespace korvel::bench
