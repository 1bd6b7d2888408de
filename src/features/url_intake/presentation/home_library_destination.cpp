/*
 * Answers two questions from the library services: whether an automatic start may go ahead, and
 * which folder a download goes to. Both methods copy the library pointer before awaiting, so the
 * services outlive the call, and both need m_ports.library to be set.
 */
#include "features/url_intake/presentation/home_download_controller.h"

#include <QPointer>

// The library side of the home flows, for a brand whose downloads are
// organised under a confirmed Library Root.
namespace korvel {

using namespace Qt::Literals::StringLiterals;

QCoro::Task<bool> HomeDownloadController::libraryAdmitsAutomaticStart(SettingsState settings)
{
    QPointer<HomeDownloadController> self(this);
    const std::shared_ptr<HomeLibraryServices> library = m_ports.library;
    auto asking = library->isRootConfirmed();
    const bool confirmed = co_await std::move(asking);
    // Either of these actions refuses the start even under a confirmed root, as with moveToFolder.
    // With PostDownloadAction::none the confirmation decides.
    const bool staysInLibrary = settings.postDownloadAction != PostDownloadAction::moveToFolder &&
                                settings.postDownloadAction != PostDownloadAction::deleteAfterMove;
    if (self && !m_disposed && confirmed && staysInLibrary)
        co_return true;
    log(LogLevel::warning, u"Automatic admission requires compatible Library settings"_s);
    co_return false;
}

QCoro::Task<std::optional<QString>> HomeDownloadController::readLibraryDownloadDestination()
{
    QPointer<HomeDownloadController> self(this);
    const std::shared_ptr<HomeLibraryServices> library = m_ports.library;
    std::optional<QString> folder;
    std::optional<QString> failure;
    try {
        auto reading = library->downloadDestination();
        folder = co_await std::move(reading);
    } catch (const std::exception& e) {
        // Only the text is kept here. Logging and the toast need the controller, which may be gone
        // after the await, so they wait for the check below.
        failure = QString::fromUtf8(e.what());
    }
    if (!self || m_disposed)
        co_return std::nullopt;
    if (failure) {
        log(LogLevel::warning, u"Download destination unavailable: "_s + *failure);
        toast(ToastKind::error, u"home.advancedDefaults.saveLocationMissing"_s);
    }
    // After a failure this is still nullopt, the same value a disposed controller gives, so the
    // caller has one case to handle.
    co_return folder;
}

} // namespace korvel
