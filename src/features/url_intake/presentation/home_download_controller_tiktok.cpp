/*
 * Starts the download of a TikTok post in the outputs chosen for it. decideTikTok takes them from
 * a dialog or from the remembered profile, and both ways end in startTikTokOutputs, which matches
 * them against the post's qualities and hands one configuration to the road. The result is false
 * when nothing was started here.
 */
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/domain/preset_download_config.h"

#include <QPointer>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

QCoro::Task<bool> HomeDownloadController::decideTikTok(VideoInfo info, FormatPresetExtended preset,
                                                       SettingsState settings, CaptureOrigin origin, bool manual,
                                                       ProxyRouteSnapshot route) {
    // The controller can be destroyed during a wait, which a raw `this` cannot show. After each
    // wait `self` is tested before m_disposed, since reading a member of a destroyed controller is
    // invalid.
    QPointer<HomeDownloadController> self(this);
    if (manual) {
        auto asking = m_prompter->showTikTokPostDownloadDialog(info.url, std::nullopt);
        const std::optional<TikTokDownloadOptions> chosen = co_await std::move(asking);
        if (!self || m_disposed || !chosen) {
            co_return false;
        }
        auto starting = startTikTokOutputs(std::move(info), std::move(preset), std::move(settings), std::move(origin),
                                           *chosen, std::move(route), u"tiktokDownload.outputsUnavailableChooseAgain"_s);
        co_return co_await std::move(starting);
    }
    const std::optional<TikTokDownloadOptions> profile =
        m_ports.settings->tiktokDownloadProfile();
    // Without a remembered profile the default options apply, and no dialog opens.
    TikTokDownloadOptions options = profile.value_or(TikTokDownloadOptions{});
    if (m_ports.library) {
        // A library brand saves where its download destination now points.
        auto reading = readLibraryDownloadDestination();
        // Replaces the profile's own location. Writing before the re-check touches only this
        // coroutine's local options.
        options.saveLocation = co_await std::move(reading);
        if (!self || m_disposed) {
            co_return false;
        }
    }
    auto starting = startTikTokOutputs(std::move(info), std::move(preset), std::move(settings), std::move(origin),
                                       std::move(options), std::move(route), u"tiktokDownload.outputsUnavailable"_s);
    co_return co_await std::move(starting);
}

QCoro::Task<bool> HomeDownloadController::startTikTokOutputs(VideoInfo info, FormatPresetExtended preset,
                                                             SettingsState settings, CaptureOrigin origin,
                                                             TikTokDownloadOptions options, ProxyRouteSnapshot route,
                                                             QString emptyKey) {
    const QList<Quality> selected = selectTikTokProfileQualities(info, options);
    if (selected.isEmpty()) {
        toast(ToastKind::warning, emptyKey);
        co_return false;
    }
    // The first match shapes the configuration, then the full list replaces its qualities: with
    // three matches, the first builds it and all three are downloaded.
    DownloadConfig config = buildConfigFromPreset(preset, selected.first());
    config.selectedQualities = selected;
    // A blank location counts as none: "  " trims to empty and keeps the preset's folder, while "
    // D:/Clips " becomes "D:/Clips".
    const QString location = options.saveLocation.value_or(QString()).trimmed();
    std::optional<QString> basePath = preset.saveLocation;
    if (!location.isEmpty()) {
        basePath = location;
    }
    // Must come before the next statement, which moves `info` away.
    auto recorder = m_capture.configPopupRecorder(origin, info);
    auto starting = m_road->startDownloadWithConfig(std::move(info), std::move(config), std::move(recorder), std::move(route),
                                            std::move(settings), {}, basePath, origin.direct, {}, {},
                                            std::move(options));
    co_return co_await std::move(starting);
}

} // namespace korvel
