#pragma once

#include "features/download_detail/presentation/frame_scheduler.h"
#include "features/download_detail/presentation/network_settings_opener.h"
#include "features/download_detail/presentation/shown_detail_panel.h"
#include "features/download_detail/presentation/site_login.h"
#include "features/download_detail/presentation/source_login_retry.h"
#include "features/download_runtime/domain/runtime/stored_download_rows.h"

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

// A panel showing download `shown`, counting its closes.
class FakeDetailPanel final : public ShownDetailPanel {
public:
    qint64 shown = 0;
    int closes = 0;
    qint64 shownDownloadId() const override { return shown; }
    void closePanel() override { ++closes; }
};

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
