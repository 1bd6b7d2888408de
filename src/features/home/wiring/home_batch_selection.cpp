#include "features/home/wiring/home_batch_selection.h"

#include "core/providers/provider_container.h"
#include "features/home/presentation/batch_selection_notifier.h"
#include "features/home/presentation/download_history_providers.h"
#include "features/shell/presentation/shell_batch_selection.h"

namespace korvel {

namespace {

class HomeListBatchSelection final : public ShellBatchSelection {
public:
    explicit HomeListBatchSelection(ProviderContainer& container)
        : m_container(container)
    {
    }

    void clear() override { m_container.read(batchSelectionProvider).clear(); }

private:
    ProviderContainer& m_container;
};

} // namespace

std::shared_ptr<ShellBatchSelection> homeBatchSelection(ProviderContainer& container)
{
    return std::make_shared<HomeListBatchSelection>(container);
}

} // namespace korvel
