/*
 * Holds the engine kill switches as process-wide atomics and fills them from two sources. At
 * start, loadPersisted brings back the persisted switches of an earlier run; once apply has taken
 * a flag list, that list wins and loadPersisted changes nothing. Apply also passes the enabled
 * keys to the outside holders and starts writing the persisted switches.
 */
#include "core/services/remote_config/engine_kill_switch_values.h"

#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"

#include <QCoreApplication>
#include <array>
#include <atomic>

namespace korvel::EngineKillSwitches {

namespace {

struct Switch {
    const char* key;
    bool persisted;
    std::atomic<bool> on{false};
};

// The table is built on the first call. kKeepDeviceCodecOff and kGpuEncodeOff are not in it, so
// isOn answers false for them; their values go to the holders in apply.
std::array<Switch, 8>& held()
{
    static std::array<Switch, 8> switches{{{kNativeHashOff, false},
                                           {kLinkDeliveryOff, false},
                                           {kKeptInfoJsonOff, false},
                                           {kAnalysisIpv4Off, false},
                                           {kUnprovenPartialRestartOff, true},
                                           {kStartupInterruptionRequeueOff, true},
                                           {kCodecRequestContainerFirstOff, true},
                                           {kGpuBitrateCapOff, false}}};
    return switches;
}

std::atomic<bool>& appliedFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

// Every switch is read when its own write begins, so a later apply can still change what is
// written. A failed write does not stop the next.
QCoro::Task<> persist(std::shared_ptr<PreferenceStore> preferences)
{
    for (Switch& entry : held()) {
        if (!entry.persisted)
            continue;
        try {
            const QString key = QString::fromLatin1(entry.key);
            auto writing = preferences->setBool(key, entry.on.load());
            co_await std::move(writing);
        } catch (...) {
            // The value holds for this run; the next start reads the old one.
        }
    }
}

} // namespace

bool isOn(const char* key)
{
    for (const Switch& entry : held()) {
        if (qstrcmp(entry.key, key) == 0)
            return entry.on.load();
    }
    return false;
}

bool applied()
{
    return appliedFlag().load();
}

QStringList enabledKeys(const QList<FeatureFlagResponse>& flags)
{
    QStringList keys;
    for (const FeatureFlagResponse& flag : flags) {
        // One enabled entry is enough: a key listed first as disabled and then as enabled is in
        // the result, once.
        if (flag.enabled && !keys.contains(flag.key))
            keys.append(flag.key);
    }
    return keys;
}

void apply(const QList<FeatureFlagResponse>& flags, std::shared_ptr<PreferenceStore> preferences,
           const Holders& holders)
{
    // Set before the switches change, so a loadPersisted that is still waiting leaves them alone
    // when it resumes.
    appliedFlag() = true;
    const QStringList enabled = enabledKeys(flags);
    // A switch whose key is missing from the list goes off, so an empty list turns them all off.
    for (Switch& entry : held())
        entry.on = enabled.contains(QLatin1String(entry.key));
    if (holders.tools)
        holders.tools(enabled);
    if (holders.keepDeviceCodecOff)
        holders.keepDeviceCodecOff(enabled.contains(QLatin1String(kKeepDeviceCodecOff)));
    if (holders.gpuEncodeOff)
        holders.gpuEncodeOff(enabled.contains(QLatin1String(kGpuEncodeOff)));
    if (preferences)
        detach(persist(std::move(preferences)), QCoreApplication::instance());
}

QCoro::Task<> loadPersisted(std::function<QCoro::Task<std::shared_ptr<PreferenceStore>>()> openPreferences)
{
    if (applied())
        co_return;
    std::shared_ptr<PreferenceStore> preferences;
    try {
        auto opening = openPreferences();
        preferences = co_await std::move(opening);
    } catch (...) {
        preferences.reset(); // unreadable switches stay off
    }
    // Checked again because flags may have been applied while the preferences were opening, and
    // the older stored values would overwrite them.
    if (applied() || !preferences)
        co_return;
    for (Switch& entry : held()) {
        if (!entry.persisted)
            continue;
        try {
            // An absent value means off, as does one that cannot be read.
            entry.on = preferences->getBool(QString::fromLatin1(entry.key)).value_or(false);
        } catch (const std::exception&) {
            entry.on = false;
        }
    }
}

void resetForTesting()
{
    appliedFlag() = false;
    for (Switch& entry : held())
        entry.on = false;
}

} // namespace korvel::EngineKillSwitches
