#pragma once

#include "core/network/backend_dtos.h"
#include "core/network/state_cell.h"

#include <QObject>
#include <QSet>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class PreferenceStore;

// The first secure address in an announcement's text, without trailing
// punctuation; empty when there is none or it has no host.
QUrl announcementLink(const QString& content);

// The announcement banner: the first announcement, its look by type, and dismissal.
class AnnouncementBannerModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the home screen")
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString content READ content NOTIFY changed)
    Q_PROPERTY(QString type READ type NOTIFY changed)
    Q_PROPERTY(QUrl link READ link NOTIFY changed)
public:
    AnnouncementBannerModel(std::shared_ptr<StateCell<QList<AnnouncementResponse>>> announcements,
                            std::shared_ptr<StateCell<QSet<QString>>> dismissedIds, std::shared_ptr<PreferenceStore> preferences,
                            QObject* parent = nullptr);

    bool isVisible() const { return !m_announcements->state().isEmpty(); }
    QString title() const { return current().title; }
    QString content() const { return current().content; }
    QString type() const { return current().type; }
    QUrl link() const { return announcementLink(current().content); }
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    AnnouncementResponse current() const;

    std::shared_ptr<StateCell<QList<AnnouncementResponse>>> m_announcements;
    std::shared_ptr<StateCell<QSet<QString>>> m_dismissedIds;
    std::shared_ptr<PreferenceStore> m_preferences;
};

} // namespace korvel
