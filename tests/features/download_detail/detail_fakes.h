#pragma once

#include "features/download_detail/presentation/detail_download_actions.h"
#include "features/download_detail/presentation/download_detail_model.h"
#include "features/download_detail/presentation/failure_views.h"
#include "features/download_detail/presentation/frame_scheduler.h"
#include "features/download_detail/presentation/network_settings_opener.h"
#include "features/download_detail/presentation/shown_detail_panel.h"
#include "features/site_sign_in/domain/site_login.h"
#include "features/download_detail/presentation/source_login_retry.h"
#include "features/download_runtime/domain/runtime/stored_download_rows.h"
#include "features/media_output/domain/media_output_progress.h"
#include "support/manual_clock.h"

#include <QByteArray>
#include <QHash>
#include <QCoroSignal>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <vector>
#include <optional>
#include <stdexcept>

namespace korvel::test {

// Runs the work at once, as if the frame had just been drawn.
class ImmediateFrames final : public FrameScheduler {
public:
    void afterFrame(std::function<void()> action) override { action(); }
};

// Frames the test draws by hand.
class ManualFrames final : public FrameScheduler {
public:
    std::vector<std::function<void()>> pending;
    void afterFrame(std::function<void()> action) override { pending.push_back(std::move(action)); }
    // Runs what waited for the frame, once.
    void endFrame() {
        for (auto& action : std::exchange(pending, {}))
            action();
    }
};

// Rows as the database holds them; a row not given reads as gone.
class FakeStoredRows final : public StoredDownloadRows {
public:
    QHash<qint64, DownloadEntity> rows;
    int reads = 0;
    QCoro::Task<std::optional<DownloadEntity>> wholeRow(qint64 id) override {
        ++reads;
        co_return rows.contains(id) ? std::optional(rows.value(id)) : std::nullopt;
    }
};

// A login dialog the test closes: with a sign-in, without one, or failing.
class FakeSiteLogin final : public SiteLogin {
public:
    QList<QPair<VideoPlatform, QString>> shown;
    QObject closer;
    std::optional<QString> failure;
    bool signedIn = false;

    QCoro::Task<bool> showLogin(VideoPlatform platform, QString loginUrl) override {
        shown.append({platform, loginUrl});
        co_await qCoro(&closer, &QObject::objectNameChanged);
        if (failure)
            throw std::runtime_error(failure->toStdString());
        co_return signedIn;
    }
    void close() { closer.setObjectName(closer.objectName() + QStringLiteral("+")); }
};

// The URLs whose cookie files a sign-in made anew.
class FakeSignInCookies final : public SignInCookies {
public:
    QStringList refreshed;
    void refreshFor(const QString& sourceUrl) override { refreshed.append(sourceUrl); }
};

// How often a card opened the network settings.
class CountedNetworkSettings final : public NetworkSettingsOpener {
public:
    int opened = 0;
    void openNetworkSettings() override { ++opened; }
};

// The card's actions by name and download id, in the order pressed; a
// retry answers `retryAccepted`, a removal starts at once.
class RecordedDetailActions final : public DetailDownloadActions {
public:
    QList<QPair<QString, qint64>> calls;
    bool retryAccepted = true;

    QCoro::Task<> cancel(View, qint64 id) override { co_return record(QStringLiteral("cancel"), id); }
    QCoro::Task<> pause(View, qint64 id) override { co_return record(QStringLiteral("pause"), id); }
    QCoro::Task<> resume(View, qint64 id) override { co_return record(QStringLiteral("resume"), id); }
    QCoro::Task<bool> retry(View, qint64 id, RetrySource, std::optional<QString>) override {
        record(QStringLiteral("retry"), id);
        co_return retryAccepted;
    }
    QCoro::Task<> recoverMissingFile(View, DownloadEntity download) override {
        co_return record(QStringLiteral("recover"), download.id);
    }
    QCoro::Task<> openInBrowser(View, DownloadEntity download) override {
        co_return record(QStringLiteral("browser"), download.id);
    }
    QCoro::Task<> remove(View, DownloadEntity download, std::function<void()> onDeleteStarted) override {
        record(QStringLiteral("remove"), download.id);
        onDeleteStarted();
        co_return;
    }

private:
    void record(const QString& name, qint64 id) { calls.append({name, id}); }
};

// The web view's kept sign-ins, already read.
inline std::shared_ptr<AsyncValue<QList<PlatformCookie>>> keptSiteCookies(QList<PlatformCookie> cookies) {
    return std::make_shared<AsyncValue<QList<PlatformCookie>>>(
        [](QList<PlatformCookie> list) -> QCoro::Task<QList<PlatformCookie>> { co_return list; }(std::move(cookies)));
}

// Failure views that answer only the kept sign-ins: a failed card stands alone.
class KeptSignInsOnly final : public FailureViews {
public:
    explicit KeptSignInsOnly(std::shared_ptr<AsyncValue<QList<PlatformCookie>>> cookies) : m_cookies(std::move(cookies)) {}
    std::shared_ptr<AsyncValue<QList<PlatformCookie>>> platformCookies() override { return m_cookies; }
    std::shared_ptr<StateCell<bool>> signInSuppressed(qint64) override { return std::make_shared<StateCell<bool>>(); }
    FailureAdviceModel* createAdvice(const DownloadEntity&, QObject*) override { throw std::logic_error("no advice"); }
    SupportFailureSectionModel* createSupportSection(const DownloadEntity&, QObject*) override {
        throw std::logic_error("no support section");
    }
    std::shared_ptr<AdviceRetryLog> advice() override { throw std::logic_error("no advice"); }

private:
    std::shared_ptr<AsyncValue<QList<PlatformCookie>>> m_cookies;
};

// A panel showing download `shown`, counting its closes.
class FakeDetailPanel final : public ShownDetailPanel {
public:
    qint64 shown = 0;
    int closes = 0;
    qint64 shownDownloadId() const override { return shown; }
    void closePanel() override { ++closes; }
};

// A detail view's parts over the downloads and their live counts on the
// test's time, each other part a fake; a test replaces those it watches.
inline DownloadDetailModel::Deps fakeDetailDeps(std::shared_ptr<DownloadsNotifier> downloads,
                                                std::shared_ptr<DownloadProgressRegistry> liveProgress,
                                                std::shared_ptr<ManualClock> clock,
                                                std::shared_ptr<ManualTimerSource> timers) {
    DownloadDetailModel::Deps deps;
    deps.downloads = std::move(downloads);
    deps.actions = std::make_shared<RecordedDetailActions>();
    deps.liveProgress = std::move(liveProgress);
    deps.encodes = std::make_shared<MediaOutputProgress>(clock);
    deps.clock = std::move(clock);
    deps.timers = std::move(timers);
    deps.failureViews = std::make_shared<KeptSignInsOnly>(keptSiteCookies({}));
    deps.panel = std::make_shared<FakeDetailPanel>();
    deps.networkSettings = std::make_shared<CountedNetworkSettings>();
    deps.frames = std::make_shared<ImmediateFrames>();
    deps.signIn = std::make_shared<SourceLoginRetry>(std::make_shared<FakeSiteLogin>(), std::make_shared<FakeSignInCookies>());
    deps.stored = std::make_shared<FakeStoredRows>();
    return deps;
}

// A right panel over `notifier` and a detail host `host`, mirrored for a
// right-to-left language; `detail` sets the panel's detail view.
inline QByteArray rightPanelScene(const QByteArray& detail) {
    return QByteArrayLiteral(R"(
import QtQuick
import Korvel.DownloadDetail
import Korvel.L10n
import Korvel.Shell
Item {
    id: root
    required property RightPanelNotifier notifier
    required property DownloadDetailHost host
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    RightPanel {
        anchors.fill: parent
        notifier: root.notifier
)") + detail + QByteArrayLiteral(R"(
    }
})");
}

// The screenshots' language: KORVEL_SHOT_LOCALE (ar for the right-to-left
// set), else English. Run again with QT_SCALE_FACTOR=1.5 for the scaled set.
inline QString detailShotLocale() { return qEnvironmentVariable("KORVEL_SHOT_LOCALE", QStringLiteral("en_US")); }

// The shot's file in the screenshot folder, named with the window's scale
// and the language when they are not the defaults.
inline QString detailShotPath(const QString& folder, const QString& base, qreal scale) {
    const QString scaled = scale == 1.0 ? QString() : QStringLiteral("_x") + QString::number(scale);
    const QString locale = detailShotLocale();
    const QString language = locale == QStringLiteral("en_US") ? QString() : QStringLiteral("_") + locale;
    return folder + QStringLiteral("/") + base + scaled + language + QStringLiteral(".png");
}

} // namespace korvel::test
