/*
 * Builds a provider container on top of one FollowingFixture and records what the notifier does to
 * the desktop. The constructor gathers the overrides first and creates the container last, so
 * providers read from it resolve to the fixture's database, clock, timers, store and repository.
 * Toasts, openings of Following and automatic admissions end up in FollowingContainer's own
 * fields, where a test reads them back. discover() and insertDownload() put rows into the same
 * database that item() and admission() query.
 */
#include "following_container.h"

#include "core/database/database_provider.h"
#include "core/providers/app/app_providers.h"
#include "core/services/providers/application_service_providers.h"

namespace korvel::test {

namespace {

// The desktop as the container's fields see it: toasts recorded, the
// Following destination counted.
class RecordingDesktop final : public FollowingDesktop {
public:
    // Holds a reference, so the container must outlive this desktop.
    explicit RecordingDesktop(FollowingContainer& c)
        : m_c(c)
    {
    }
    // Read at each call, which lets a test flip toastsOn after the notifier has been built.
    bool notificationsEnabled() const override { return m_c.toastsOn; }
    QCoro::Task<bool> showToast(QString id, QString title, QString body, std::function<void()> click) override
    {
        // The click handler is stored and not run; a test plays the user's click by calling
        // onClick itself.
        m_c.toasts.append({id, title, body, click});
        co_return true;
    }
    void showFollowing() override { ++m_c.followingOpened; }

private:
    FollowingContainer& m_c;
};

// The fixture's repository, ready at once.
class ReadyRepository final : public FollowingRepositorySource {
public:
    explicit ReadyRepository(std::shared_ptr<ChannelSubscriptionRepository> repository)
        : m_repository(std::move(repository))
    {
    }
    QCoro::Task<std::shared_ptr<ChannelSubscriptionRepository>> current() override
    {
        // A copy: GCC 12 moves a member named in co_return.
        const std::shared_ptr<ChannelSubscriptionRepository> ready = m_repository;
        co_return ready;
    }

private:
    std::shared_ptr<ChannelSubscriptionRepository> m_repository;
};

// No automatic entry installed.
class NoAutoAdmissions final : public FollowingAutoAdmissions {
public:
    FollowingAutoAdmission installed() const override { return {}; }
};

// A selection nobody reads.
class UnreadSelection final : public FollowingSourceSelection {
public:
    void select(std::optional<qint64>) override {}
};

} // namespace

// Each call makes new adapters around the same store, centre and clock, so a caller can reset one
// port of its set without touching another set.
ChannelSubscriptionNotifier::Ports FollowingContainer::notifierPorts()
{
    ChannelSubscriptionNotifier::Ports ports;
    ports.repository = std::make_shared<ReadyRepository>(f.repository);
    ports.store = f.store;
    ports.notificationCenter = center;
    ports.autoAdmission = std::make_shared<NoAutoAdmissions>();
    ports.selection = std::make_shared<UnreadSelection>();
    ports.desktop = std::make_shared<RecordingDesktop>(*this);
    ports.clock = f.clock;
    return ports;
}

FollowingContainer::FollowingContainer()
{
    // Made before the overrides because one of them shares this very object; tests look into
    // `center` to see what was announced.
    center = std::make_shared<NotificationCenterService>(preferences.store, f.clock);
    std::vector<ProviderOverride> overrides;
    overrides.push_back(databaseProvider.overrideWithShared(f.db));
    overrides.push_back(clockProvider.overrideWithShared(std::const_pointer_cast<Clock>(std::shared_ptr<const Clock>(f.clock))));
    overrides.push_back(timerSourceProvider.overrideWithShared(f.timers));
    overrides.push_back(channelSubscriptionLocalDataSourceProvider.overrideWithShared(f.store));
    overrides.push_back(notificationCenterServiceProvider.overrideWithShared(center));
    const std::shared_ptr<ChannelSubscriptionRepository> repository = f.repository;
    overrides.push_back(channelSubscriptionRepositoryProvider.overrideWith([repository](ProviderRef&) {
        // The repository goes in as a parameter because coroutine parameters are copied into the
        // frame, while captures would stay in this temporary lambda and die with it.
        return AsyncValue<std::shared_ptr<ChannelSubscriptionRepository>>(
            [](std::shared_ptr<ChannelSubscriptionRepository> ready) -> QCoro::Task<std::shared_ptr<ChannelSubscriptionRepository>> {
                co_return ready;
            }(repository));
    }));
    overrides.push_back(followingDesktopProvider.overrideWith(
        [this](ProviderRef&) -> std::shared_ptr<FollowingDesktop> {
            return std::make_shared<RecordingDesktop>(*this);
        }));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
}

// Disposes while the fields are all alive. autoAdmitted is declared after `container` and so is
// destroyed before it, yet the installed automatic entry writes to it.
FollowingContainer::~FollowingContainer()
{
    container->dispose();
}

void FollowingContainer::installAutoAdmission(std::function<std::optional<qint64>(const QString& url)> answer)
{
    auto entry = std::make_shared<const FollowingAutoAdmission>(
        [this, answer](QString url, SubscriptionAutoDownloadConfig) -> QCoro::Task<std::optional<qint64>> {
            // Recorded before `answer` runs, so the address is kept even when the answer is empty
            // or throws.
            autoAdmitted.append(url);
            co_return answer(url);
        });
    container->read(followingAutoAdmissionProvider).set({entry});
}

qint64 FollowingContainer::insertDownload(const QString& url)
{
    f.exec(QStringLiteral("INSERT INTO downloads (url, filename, save_path, status, download_method, title) "
                          "VALUES (?1, 'a.mp4', '/tmp', 'queued', 'ytdlp', 'A')"),
           {url});
    // The id is looked up by address, so give each download its own address to be sure which row
    // is meant.
    return f.integer(QStringLiteral("SELECT id FROM downloads WHERE url = ?1"), {url});
}

qint64 FollowingContainer::discover(const QString& channelId, const QString& mediaId, bool unread,
                                    std::chrono::seconds publishedAgo)
{
    ChannelSubscriptionLocalDataSource::Reconciliation r;
    r.channelId = channelId;
    r.now = f.now();
    r.latestVideoId = mediaId;
    r.candidates.push_back({mediaId, QStringLiteral("https://v/") + mediaId, QStringLiteral("Title ") + mediaId, {},
                            f.now().addSecs(-publishedAgo.count()), unread});
    waitTask(f.store->reconcileDiscovery(r));
    return f.integer(QStringLiteral("SELECT id FROM subscription_discovered_items WHERE remote_media_id = ?1"), {mediaId});
}

SubscriptionDiscoveredItem FollowingContainer::item(qint64 id)
{
    for (const SubscriptionDiscoveredItem& entry : waitTask(f.store->getUnnotifiedItems())) {
        if (entry.id == id)
            return entry;
    }
    // An item that is no longer among the unnotified ones comes back with just its id, address and
    // admission state; its other fields keep their defaults.
    SubscriptionDiscoveredItem bare;
    bare.id = id;
    bare.sourceUrl = f.text(QStringLiteral("SELECT source_url FROM subscription_discovered_items WHERE id = ?1"), {id});
    bare.admissionState = admissionStateFromString(
        f.text(QStringLiteral("SELECT admission_state FROM subscription_discovered_items WHERE id = ?1"), {id}));
    return bare;
}

// Packs three columns into "state:error:download", with "-" for a null, as in
// "failed:interrupted:-" or "admitted:-:7". The COALESCE calls matter because in SQL joining a
// null makes the whole text null.
QString FollowingContainer::admission(qint64 id)
{
    return f.text(QStringLiteral("SELECT admission_state || ':' || COALESCE(last_admission_error_code, '-') || ':' || "
                                 "COALESCE(download_id, '-') FROM subscription_discovered_items WHERE id = ?1"),
                  {id});
}

} // namespace korvel::test
