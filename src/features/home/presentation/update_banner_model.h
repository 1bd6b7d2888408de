#pragma once

#include "core/config/brand_config.h"
#include "core/network/backend_dtos.h"
#include "core/network/state_cell.h"
#include "core/platform/timer_source.h"
#include "features/crash_signals/presentation/update_fix_block_model.h"
#include "features/home/presentation/update_dialog_binding.h"

#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

class CrashSignalsController;
class UpdateDesktop;
class UpdateDialogRequests;
class UsageEvents;
class SelfUpdateLink;
struct UpdateState;

// The home screen's update banner: an offered update and the steps of its
// in-app download, verification and installation, with the one action that
// fits each step. A mandatory update starts downloading by itself once per
// banner (a retry re-arms that); its appearance is reported once per version.
class UpdateBannerModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the home screen")
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(bool mandatory READ isMandatory NOTIFY changed)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(Status effectiveStatus READ effectiveStatus NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(int subtitleLines READ subtitleLines NOTIFY changed)
    Q_PROPERTY(QString iconName READ iconName NOTIFY changed)
    Q_PROPERTY(bool showsBrandLogo READ showsBrandLogo NOTIFY changed)
    Q_PROPERTY(bool hasPrimaryAction READ hasPrimaryAction NOTIFY changed)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)
    Q_PROPERTY(QString primaryIcon READ primaryIcon NOTIFY changed)
    Q_PROPERTY(bool canDismiss READ canDismiss NOTIFY changed)
    Q_PROPERTY(bool clickable READ isClickable NOTIFY changed)
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY changed)
    Q_PROPERTY(bool progressIndeterminate READ progressIndeterminate NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool showFixBlock READ showFixBlock NOTIFY changed)
    Q_PROPERTY(korvel::UpdateFixBlockModel* fixBlock READ fixBlock NOTIFY fixBlockChanged)
    Q_PROPERTY(korvel::UpdateDialogBinding* dialog READ dialog CONSTANT)
    Q_PROPERTY(double radius READ radius CONSTANT)
    Q_PROPERTY(double actionRadius READ actionRadius CONSTANT)
public:
    // The self-update's steps, in its order.
    enum Status { Idle, Downloading, WaitingToRetry, Verifying, ReadyToInstall, Installing, Failed };
    Q_ENUM(Status)
    enum class Action { none, updateNow, website, restart, recoveryDetails, retry };

    struct Services {
        std::shared_ptr<StateCell<std::optional<UpdateCheckResponse>>> offer;
        std::shared_ptr<SelfUpdateLink> updates;
        // Required; what it throws never reaches the banner.
        std::shared_ptr<UsageEvents> events;
        // Required.
        std::shared_ptr<UpdateDesktop> desktop;
        // "After the frame": work the banner defers past the current change. Required.
        std::shared_ptr<TimerSource> timers;
        // The crash receipts that name fixes; none leaves out the fix block.
        std::shared_ptr<CrashSignalsController> crashSignals;
        // Requests for the dialog from outside the screen; it opens while
        // an offer is available. Required.
        std::shared_ptr<UpdateDialogRequests> dialogRequests;
        QString runningVersion;
        Brand brand = Brand::korvel;
        QUrl website;
    };

    explicit UpdateBannerModel(Services services, QObject* parent = nullptr);
    ~UpdateBannerModel() override;

    bool isVisible() const { return offer().has_value(); }
    bool isMandatory() const;
    Status status() const;
    // A ready package that carries an error reads as failed; its actions stay.
    Status effectiveStatus() const;
    QString title() const;
    QString subtitle() const;
    int subtitleLines() const;
    QString iconName() const;
    bool showsBrandLogo() const;
    Action primaryAction() const;
    bool hasPrimaryAction() const { return primaryAction() != Action::none; }
    QString primaryLabel() const;
    QString primaryIcon() const;
    bool canDismiss() const;
    bool isClickable() const { return isVisible() && status() == Idle; }
    bool showProgress() const;
    bool progressIndeterminate() const { return status() == Verifying; }
    double progress() const;
    bool showFixBlock() const { return isClickable() && m_fixBlock; }
    UpdateFixBlockModel* fixBlock() const { return m_fixBlock.get(); }
    UpdateDialogBinding* dialog() const { return m_dialog.get(); }
    double radius() const;
    double actionRadius() const;

    Q_INVOKABLE void pressPrimary();
    Q_INVOKABLE void dismiss();
    // A click on the banner: the update dialog, while the update waits.
    Q_INVOKABLE void open();

Q_SIGNALS:
    void changed();
    void fixBlockChanged();
    void dialogRequested();

private:
    // The offer while it has an update available.
    std::optional<UpdateCheckResponse> offer() const;
    UpdateState state() const;
    bool canDownloadInApp() const;
    QString retainedInstallFailureMessage() const;
    void sync();
    void afterFrame(std::function<void()> work);
    void startDownload(const QString& source);
    void openWebsite();
    void track(const QString& name, const QVariantMap& properties);

    Services m_services;
    std::unique_ptr<UpdateDialogBinding> m_dialog;
    std::unique_ptr<UpdateFixBlockModel> m_fixBlock;
    bool m_mandatoryDownloadStarted = false;
    std::optional<QString> m_trackedVersion;
    std::vector<std::unique_ptr<TimerSource::Handle>> m_deferred;
};

} // namespace korvel
