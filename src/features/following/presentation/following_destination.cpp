/*
 * Connects the Following view to the application: it makes workspaces through an injected maker,
 * starts the source search and opens web addresses in the browser. It keeps no state beyond these
 * three collaborators, which are set at construction.
 */
#include "features/following/presentation/following_destination.h"

#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/following/presentation/followed_source_list_model.h"
#include "features/following/presentation/following_workspace_ports.h"
#include "features/following/presentation/following_workspace_state.h"

namespace korvel {

FollowingDestination::FollowingDestination(MakeWorkspace makeWorkspace, std::shared_ptr<FollowingSourceFinder> finder,
                                           std::shared_ptr<FollowingWorkspaceDesktop> desktop, QObject* parent)
    : QObject(parent)
    , m_makeWorkspace(std::move(makeWorkspace))
    , m_finder(requiredPort(std::move(finder), "FollowingDestination", "source finder"))
    , m_desktop(requiredPort(std::move(desktop), "FollowingDestination", "desktop"))
{
    // Checked here so that an empty maker fails at construction and not at the first
    // createWorkspace call.
    if (!m_makeWorkspace)
        throw std::invalid_argument("FollowingDestination: the workspace maker is required");
}

FollowingDestination::~FollowingDestination() = default;

FollowingWorkspaceState* FollowingDestination::createWorkspace(QObject* view)
{
    return m_makeWorkspace(view);
}

void FollowingDestination::findSource(const QString& text, QObject* view)
{
    // The call returns at once while the search runs on. The QPointer turns null if the view is
    // destroyed meanwhile, and the trimmed text is the task's own copy.
    detach(m_finder->findSource(text.trimmed(), QPointer<QObject>(view)), this);
}

void FollowingDestination::openSource(const QString& url)
{
    if (isWebAddress(url))
        m_desktop->openInBrowser(url.trimmed());
}

} // namespace korvel
