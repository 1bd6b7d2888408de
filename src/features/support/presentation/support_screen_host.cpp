#include "features/support/presentation/support_screen_host.h"

#include <QQmlEngine>

namespace korvel {

SupportScreenHost::SupportScreenHost(SupportScreenModel::Parts parts, QObject* parent)
    : QObject(parent)
    // Fails now, naming the part, rather than on the first visit.
    , m_parts(SupportScreenModel::requireParts(parts))
{
}

SupportScreenModel* SupportScreenHost::makeScreen(QObject* owner) const
{
    auto* model = new SupportScreenModel(m_parts, owner);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

} // namespace korvel
