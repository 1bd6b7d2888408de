#pragma once

#include "../downloads/presentation/notifier_fixture.h"
#include "core/auth/platform_cookie.h"
#include "core/providers/provider_container.h"
#include "core/utils/json.h"

#include <QTemporaryDir>
#include <memory>

namespace korvel {
class SupportLocalNotifier;
}

namespace korvel::test {

// When every incident test's clock starts.
inline const Instant kContainerStart = Instant(std::chrono::seconds(1'765'000'000));

// The kinds of the messages timeline's local lines, in order.
QStringList lineKinds(const SupportLocalNotifier& local);

// The incident providers over the real downloads notifier, whose table,
// launcher and commands are fakes on virtual time. The backend answers the
// incident feed with `feed`; the managed tools and analytics are absent.
struct IncidentContainer {
    // The application's own folders, so nothing lands in the user's.
    QTemporaryDir folders;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kContainerStart);
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<FakeQueueStore> store = std::make_shared<FakeQueueStore>();
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>(store);
    std::shared_ptr<PreferenceStore> preferences;
    Json feed = Json::object();
    QList<PlatformCookie> cookies;
    int feedFetches = 0;
    std::unique_ptr<ProviderContainer> container;

    explicit IncidentContainer(QList<DownloadEntity> rows = {}, bool messagesOn = true);

    // A failed download of the site with the error code stored in its message.
    static DownloadEntity failedDownload(qint64 id, const QString& site, const QString& code, Instant at);
    // Publishes an incident for the site and code; `extra` keys replace the defaults.
    void publishIncident(const QString& site, const QString& code, Json extra = Json::object());
    void refreshFeed();
    void setStatus(qint64 id, DownloadStatus status, std::optional<QString> error = std::nullopt);
};

} // namespace korvel::test
