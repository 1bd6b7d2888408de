#include "features/library/presentation/screens/library_screen_host.h"

#include "features/library/presentation/library_explorer_notifier.h"

namespace korvel {

LibraryScreenHost::LibraryScreenHost(LibraryScreenState::Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    LibraryScreenState::checkParts(m_parts);
}

LibraryScreenState* LibraryScreenHost::makeScreen(QObject* owner) const
{
    m_parts.explorer->select(LibrarySystemSelection{LibrarySystemNode::allFiles});
    return new LibraryScreenState(m_parts, owner);
}

} // namespace korvel
