#pragma once

#include "core/providers/current_value.h"
#include "features/home/presentation/failed_download_repair_actions.h"

#include <QObject>
#include <memory>

namespace korvel {

class BinaryManager;
class HomeDownloadController;
class SnackBarHost;
class YtdlpUpdateWatch;

// The home screen's repairs: the yt-dlp update watch, the download intake's
// site sign-in, the tool manager's JavaScript runtime repair and the
// window's snack bar. The work they start is tied to this object.
class HomeFailedDownloadRepairActions final : public QObject, public FailedDownloadRepairActions {
    Q_OBJECT
public:
    HomeFailedDownloadRepairActions(CurrentValue<YtdlpUpdateWatch> watch, CurrentValue<BinaryManager> tools,
                                    std::weak_ptr<HomeDownloadController> intake,
                                    std::shared_ptr<const SnackBarHost> snackBars);

    void checkBlockedExtractor() override;
    void updateExtractor() override;
    void signIn(const QString& url, qint64 id, bool freshSession) override;
    bool retriedAfterSignIn(qint64 id) const override;
    void repairJsRuntime() override;
    void showHint(DownloadErrorCode kind, bool error) override;

private:
    CurrentValue<YtdlpUpdateWatch> m_watch;
    CurrentValue<BinaryManager> m_tools;
    std::weak_ptr<HomeDownloadController> m_intake;
    std::shared_ptr<const SnackBarHost> m_snackBars;
};

} // namespace korvel
