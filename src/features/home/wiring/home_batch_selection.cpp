/*
 * Lets the shell empty the home list's batch selection without owning it: the adapter keeps a weak
 * pointer to the container's notifier and forwards each clear to it while it lives.
 */
#include "features/home/wiring/home_batch_selection.h"

#include "core/providers/provider_container.h"
#include "features/home/presentation/batch_selection_notifier.h"
#include "features/home/wiring/home_list_state_providers.h"
#include "features/shell/presentation/shell_batch_selection.h"

namespace korvel {

namespace {

class HomeListBatchSelection final : public ShellBatchSelection {
public:
    explicit HomeListBatchSelection(std::weak_ptr<BatchSelectionNotifier> selection)
        : m_selection(std::move(selection))
    {
    }

    void clear() override
    {
        // The locked pointer keeps the notifier alive until the clear returns, even if the
        // container lets go of it meanwhile.
        if (const auto selection = m_selection.lock())
            selection->clear();
    }

private:
    std::weak_ptr<BatchSelectionNotifier> m_selection;
};

} // namespace

std::shared_ptr<ShellBatchSelection> homeBatchSelection(ProviderContainer& container)
{
    return std::make_shared<HomeListBatchSelection>(container.readShared(batchSelectionProvider));
}

} // namespace korvel
