#pragma once

#include "features/download_list/domain/download_list_item.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace korvel {

class ExecutionActions;
class RightPanelNotifier;

// Where an execution row of the home list leads: a single-item execution
// shows in the right panel with its four commands, each run on the
// execution as it stands when the command comes.
class HomeExecutionOpener final : public std::enable_shared_from_this<HomeExecutionOpener> {
public:
    using View = QPointer<QObject>;
    struct Deps {
        std::function<QList<PlaylistExecutionSession>()> sessions;
        std::function<QList<DownloadEntity>()> downloads;
        std::shared_ptr<ExecutionActions> actions;
        std::shared_ptr<RightPanelNotifier> rightPanel;
        std::function<void()> clearSelection;
        // The home screen's item while it is shown, else none.
        std::function<View()> shownView;
    };

    explicit HomeExecutionOpener(Deps deps)
        : m_deps(std::move(deps)) {}

    void open(const QString& executionId);

    // The execution's downloads by playlist index (none last), then by id.
    static QList<DownloadEntity> downloadsFor(const PlaylistExecutionSession& execution,
                                              const QList<DownloadEntity>& downloads);

private:
    std::optional<PlaylistExecutionListItem> itemFor(const QString& executionId) const;
    void showSingleExecutionPanel(const PlaylistExecutionSession& execution);

    Deps m_deps;
};

} // namespace korvel
