#pragma once

#include "core/crypto/sha256.h"
#include "core/network/breadcrumbs.h"
#include "core/network/network_monitor_service.h"
#include "core/platform/timer_source.h"
#include "core/services/analytics/usage_events.h"
#include "core/services/app_update/auto_update_notifier.h"
#include "core/services/app_update/install_leases.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "support/manual_clock.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

namespace korvel::test {

inline QString sha256Of(const QByteArray& bytes)
{
    // The view is given an explicit length, so bytes after an embedded zero are hashed too.
    return QString::fromStdString(crypto::sha256Hex(std::string_view(bytes.constData(), bytes.size())));
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads the same as an empty one, so a test that must tell them
    // apart has to check that it exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    // Opening truncates any earlier content, and the destructor closes the file, so the bytes are
    // written out on return. A failed open, such as in a folder that does not exist, is passed
    // over silently.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The notifier's ports in a test: every install is authorised, the network
// answers, events are recorded, breadcrumbs and the pending-install marker
// are dropped, and install leases come from the given gate (none without).
struct NotifierFakes final : UpdateInstallAuthority,
                             UsageEvents,
                             Breadcrumbs,
                             UpdateHandoffRecord,
                             InstallLeases {
    // A reference to the caller's list, which must outlive every notifier that holds these fakes.
    QList<QPair<QString, QVariantMap>>& events;
    ProcessWorkAdmissionGate* gate = nullptr;

    explicit NotifierFakes(QList<QPair<QString, QVariantMap>>& recorded,
                           ProcessWorkAdmissionGate* leases = nullptr)
        : events(recorded)
        , gate(leases) {}

    bool allows(const UpdateState&) const override { return true; }
    void track(const QString& name, const QVariantMap& properties) override {
        events.append({name, properties});
    }
    void addBreadcrumb(const QString&, const Json&) override {}
    QCoro::Task<> handoffStarted(QString, QString) override { co_return; }
    AdmissionLease tryAcquireInstall() override {
        // The empty lease counts as a refusal, so a notifier without a gate cannot install.
        return gate ? gate->tryAcquireInstall() : AdmissionLease();
    }
};

struct AlwaysOnline final : NetworkMonitorService {
    QCoro::Task<bool> isOnline() override { co_return true; }
};

// Binds every required port of `options` to `fakes`.
inline void bindFakes(AutoUpdateNotifier::Options& options, const std::shared_ptr<NotifierFakes>& fakes) {
    // One object serves five ports, and only the online check has its own. Clock, timers and file
    // store are left to the caller, and the notifier's constructor rejects options without them.
    options.installAuthority = fakes;
    options.online = std::make_shared<AlwaysOnline>();
    options.events = fakes;
    options.breadcrumbs = fakes;
    options.handoffRecord = fakes;
    options.installLeases = fakes;
}

// A notifier over a temporary private folder, recording its events.
struct UpdateFixture {
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<TimerSource> timers;
    QNetworkAccessManager network;
    QList<QPair<QString, QVariantMap>> events;
    // Declared last and so destroyed first, while the network manager and event list it refers to
    // still exist.
    std::unique_ptr<AutoUpdateNotifier> notifier;

    // Real timers drive the network time limits; manual ones the back-off.
    // A wall clock of its own lets a test set it back while the timers go on.
    explicit UpdateFixture(bool manualTimers = false, std::vector<Microseconds> retryDelays = {},
                           std::shared_ptr<ManualClock> wallClock = {})
    {
        // Both branches are converted to the base pointer because the conditional operator needs
        // one common type. The manual timers follow `clock`, even when a separate wall clock is
        // given.
        timers = manualTimers ? std::shared_ptr<TimerSource>(std::make_shared<ManualTimerSource>(clock))
                              : std::shared_ptr<TimerSource>(std::make_shared<QtTimerSource>());
        AutoUpdateNotifier::Options options;
        options.retryDelays = std::move(retryDelays);
        options.clock = wallClock ? wallClock : clock;
        options.timers = timers;
        options.network = &network;
        options.files = std::make_shared<UpdateFileStore>(dir.filePath(QStringLiteral("updates")));
        options.brandName = QStringLiteral("korvel");
        options.responseTimeout = std::chrono::seconds(5);
        options.stallTimeout = std::chrono::milliseconds(300);
        bindFakes(options, std::make_shared<NotifierFakes>(events));
        notifier = std::make_unique<AutoUpdateNotifier>(std::move(options));
    }

    // Searches from the newest event backwards, so repeated names give the latest one. An unknown
    // name gives an empty map.
    QVariantMap lastEvent(const QString& name) const
    {
        for (auto it = events.crbegin(); it != events.crend(); ++it)
            if (it->first == name)
                return it->second;
        return {};
    }
    // The cast is unchecked, so call this only on a fixture built with manualTimers set to true;
    // with the Qt timers it would be undefined behaviour.
    ManualTimerSource& manual() { return static_cast<ManualTimerSource&>(*timers); }
};

} // namespace korvel::test
