#pragma once

#include "core/providers/current_value.h"
#include "features/crash_signals/presentation/session_end_banner_model.h"
#include "features/home/presentation/announcement_banner_model.h"
#include "features/home/presentation/app_update_gate.h"
#include "features/home/presentation/update_banner_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class AutoUpdateNotifier;
class CrashSignalsController;
class ProviderContainer;

// The banners between the home screen's header and its download manager,
// over the application's providers: the offered update, the maker's
// announcement and the end of the last session.
class HomeBanners final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home screen's state")
    Q_PROPERTY(korvel::UpdateBannerModel* update READ update CONSTANT)
    Q_PROPERTY(korvel::AnnouncementBannerModel* announcement READ announcement CONSTANT)
    // None when the crash signals could not be read.
    Q_PROPERTY(korvel::SessionEndBannerModel* sessionEnd READ sessionEnd CONSTANT)
    // Not a banner: it covers the whole window while an update is required.
    Q_PROPERTY(korvel::AppUpdateGate* gate READ gate CONSTANT)
public:
    struct Services {
        // The application's self-update; none leaves the banner without steps.
        std::shared_ptr<AutoUpdateNotifier> selfUpdate;
        // The last session's crash signals; none when they cannot be read.
        CurrentValue<CrashSignalsController> crashSignals;
    };

    HomeBanners(ProviderContainer& container, Services services, QObject* parent = nullptr);
    ~HomeBanners() override;

    UpdateBannerModel* update() const { return m_update.get(); }
    AnnouncementBannerModel* announcement() const { return m_announcement.get(); }
    SessionEndBannerModel* sessionEnd() const { return m_sessionEnd.get(); }
    AppUpdateGate* gate() const { return m_gate.get(); }

private:
    std::unique_ptr<UpdateBannerModel> m_update;
    std::unique_ptr<AnnouncementBannerModel> m_announcement;
    std::unique_ptr<SessionEndBannerModel> m_sessionEnd;
    std::unique_ptr<AppUpdateGate> m_gate;
};

} // namespace korvel
