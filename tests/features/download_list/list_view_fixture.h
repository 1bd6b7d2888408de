/*
 * Builds the dependencies of a list controller so that its commands, opener, group actions and
 * execution actions all reach one fake downloads target. A test keeps its own pointers to that
 * target and to the picked ids, and through them steers the answers and the selection and reads
 * what was asked.
 */
#pragma once

#include "fake_command_target.h"
#include "recording_studio_launcher.h"
#include "fake_desktop_links.h"
#include "features/download_list/presentation/download_files.h"
#include "features/download_list/presentation/download_list_controller.h"
#include "snack_bar_feedback.h"

namespace korvel::test {

// A host's batch selection: the picked ids in pick order, replaced whole.
class PickedIds final : public StateNotifier<QList<qint64>> {
public:
    PickedIds()
        : StateNotifier<QList<qint64>>({}) {}
    void set(const QList<qint64>& ids) { setState(ids); }
};

// What a list controller needs, over a fake downloads notifier.
inline DownloadListController::Deps
fakeListDeps(std::shared_ptr<DownloadListItemModel> model, std::shared_ptr<FakeCommandTarget> fake,
             std::shared_ptr<PickedIds> picked = std::make_shared<PickedIds>()) {
    // Parts are built in order of need: commands and opener first, then the groups that use both,
    // then the executions. Moving a later part up would hand it null pointers.
    DownloadListController::Deps deps;
    deps.model = std::move(model);
    deps.selection = DownloadListSelection::over(std::move(picked));
    const std::shared_ptr<DownloadCommandTarget> target = fake;
    const DownloadFeedback feedback = feedbackOn();
    deps.commands = std::make_shared<DownloadCommands>(DownloadCommands::Deps{target, feedback, std::make_shared<RecordedLinks>()});
    DownloadOpener::Deps opener{.feedback = feedback};
    opener.target = target;
    // A new queue for each call, so nothing queued in one test reaches another.
    opener.queue = std::make_shared<PlaybackQueueNotifier>();
    opener.files = std::make_shared<DiskDownloadFileCheck>();
    opener.studio = std::make_shared<korvel::test::RecordingStudioLauncher>();
    deps.opener = std::make_shared<DownloadOpener>(opener);
    GroupCommands::Deps groups{.feedback = feedback};
    groups.target = target;
    groups.commands = deps.commands;
    groups.opener = deps.opener;
    ExecutionActions::Deps executions{.feedback = feedback};
    executions.groups = std::make_shared<GroupCommands>(groups);
    // The same commands and opener as the controller's own, not second copies.
    executions.commands = deps.commands;
    executions.opener = deps.opener;
    deps.executionActions = std::make_shared<ExecutionActions>(executions);
    return deps;
}

} // namespace korvel::test
