#include "features/home/presentation/announcement_banner_model.h"

#include "core/services/remote_config/announcements.h"
#include "core/utils/async/detach.h"

#include <QRegularExpression>

namespace korvel {

QUrl announcementLink(const QString& content)
{
    static const QRegularExpression address(QStringLiteral("https://[^\\s<>\"'()]+"));
    static const QRegularExpression trailing(QStringLiteral("[.,;:!?]+$"));
    const QRegularExpressionMatch match = address.match(content);
    if (!match.hasMatch())
        return {};
    QString text = match.captured();
    text.remove(trailing);
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

AnnouncementBannerModel::AnnouncementBannerModel(std::shared_ptr<StateCell<QList<AnnouncementResponse>>> announcements,
                                                 std::shared_ptr<StateCell<QSet<QString>>> dismissedIds,
                                                 std::shared_ptr<PreferenceStore> preferences, QObject* parent)
    : QObject(parent)
    , m_announcements(std::move(announcements))
    , m_dismissedIds(std::move(dismissedIds))
    , m_preferences(std::move(preferences))
{
    connect(m_announcements.get(), &StateNotifierBase::stateChanged, this, &AnnouncementBannerModel::changed);
}

AnnouncementResponse AnnouncementBannerModel::current() const
{
    const QList<AnnouncementResponse>& list = m_announcements->state();
    return list.isEmpty() ? AnnouncementResponse{} : list.front();
}

void AnnouncementBannerModel::dismiss()
{
    if (!isVisible())
        return;
    const AnnouncementResponse dismissed = current();
    QSet<QString> ids = m_dismissedIds->state();
    ids.insert(dismissed.id);
    m_dismissedIds->set(ids);
    QList<AnnouncementResponse> rest;
    for (const AnnouncementResponse& a : m_announcements->state())
        if (a.id != dismissed.id)
            rest << a;
    m_announcements->set(rest);
    if (m_preferences)
        detach(rememberAnnouncementDismissal(m_preferences, dismissed), this);
}

} // namespace korvel
