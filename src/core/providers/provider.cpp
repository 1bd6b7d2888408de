#include "core/providers/provider.h"

#include <algorithm>

namespace korvel {
namespace {

// Constants register while static storage is set up, possibly from several
// libraries' initialisers; families add members later from any thread.
struct Constants {
    std::mutex mutex;
    std::vector<const ProviderBase*> list;
};

Constants& constantsRegistry()
{
    static Constants registry;
    return registry;
}

} // namespace

ProviderBase::ProviderBase(QString name, const void* family)
    : m_name(std::move(name))
    , m_family(family)
{
    if (m_family)
        return;
    Constants& registry = constantsRegistry();
    std::lock_guard lock(registry.mutex);
    registry.list.push_back(this);
}

ProviderBase::~ProviderBase()
{
    if (m_family)
        return;
    Constants& registry = constantsRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase(registry.list, this);
}

std::vector<const ProviderBase*> ProviderBase::constants()
{
    Constants& registry = constantsRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.list;
}

} // namespace korvel
