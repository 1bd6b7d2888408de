#pragma once

#include "fake_command_target.h"
#include "features/download_list/presentation/download_files.h"
#include "features/download_list/presentation/download_list_controller.h"

namespace korvel::test {

// What a list controller needs, over a fake downloads notifier.
inline DownloadListController::Deps fakeListDeps(std::shared_ptr<DownloadListItemModel> model,
                                                 std::shared_ptr<FakeCommandTarget> fake)
{
    DownloadListController::Deps deps;
    deps.model = std::move(model);
    const auto target = [fake] { return std::static_pointer_cast<DownloadCommandTarget>(fake); };
    deps.commands = std::make_shared<DownloadCommands>(DownloadCommands::Deps{target, {}, nullptr, nullptr});
    DownloadOpener::Deps opener;
    opener.target = target;
    opener.queue = std::make_shared<PlayQueue>();
    opener.fileExists = &DownloadFiles::exists;
    deps.opener = std::make_shared<DownloadOpener>(opener);
    return deps;
}

} // namespace korvel::test
