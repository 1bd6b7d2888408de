/*
 * Keeps the list of per-platform quality preferences in step with their records. The constructor
 * loads the list once; afterwards each accepted save updates the matching entry in memory without
 * reading the records again. Failures in loading and saving are logged and not passed on.
 */
#include "features/settings/presentation/platform_preferences_notifier.h"

#include "features/settings/domain/settings_texts.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"

#include <QPointer>

namespace korvel {

PlatformPreferencesNotifier::PlatformPreferencesNotifier(std::shared_ptr<PlatformPreferenceRecords> records,
                                                         QObject* parent)
    : StateNotifier<PlatformPreferencesState>({}, parent)
    , m_records(std::move(records)) {
    load();
}

// The state is replaced only after the read succeeds, so a failed load leaves the former list,
// which is empty during construction.
void PlatformPreferencesNotifier::load() {
    try {
        PlatformPreferencesState next{m_records->getPlatformPreferences()};
        // Counted before the move, which may leave the list empty.
        const qsizetype count = qsizetype(next.preferences.size());
        setState(std::move(next));
        appLogger().info(QString::fromUtf8("📥 Loaded ") + QString::number(count) +
                         QStringLiteral(" platform preferences"));
    } catch (...) {
        appLogger().error(QStringLiteral("Failed to load platform preferences"),
                          LogError(std::current_exception()));
    }
}

std::optional<PlatformQualityPreference>
PlatformPreferencesNotifier::getPreference(VideoPlatform platform) const {
    for (const auto& [site, preference] : state().preferences)
        if (site == platform)
            return preference;
    return std::nullopt;
}

// A skipped, refused or failed save ends like a successful one for the caller, with just the log
// to tell them apart.
QCoro::Task<> PlatformPreferencesNotifier::savePreference(PlatformQualityPreference p) {
    if (p.qualityIntent == DownloadQualityIntent::technicalStream) {
        appLogger().info(
            QStringLiteral("Skipping platform preference save for non-portable technical stream"));
        co_return;
    }
    QPointer<PlatformPreferencesNotifier> self(this);
    try {
        p.savedAt = QDateTime::currentDateTime();
        // These four are cleared before the write, so the record and the list in memory both go
        // without them.
        p.embedSubtitles.reset();
        p.includeAutoSubs.reset();
        p.writeThumbnail.reset();
        p.forceRemux.reset();
        auto awaiting = m_records->savePlatformPreference(p.platform, p);
        // A refusal is turned into an exception so that it shares the handler below with real
        // errors.
        if (!co_await std::move(awaiting))
            throw AppException::storage(
                QStringLiteral("The preference store refused the platform preference"));
        // The record is already stored at this point; only the update of a list that no longer
        // exists is left out.
        if (!self)
            co_return;
        PlatformPreferencesState next = state();
        // Replacing in place keeps one entry per platform. getPreference returns the first match,
        // so an appended duplicate would stay hidden behind the old choice.
        auto existing = std::find_if(next.preferences.begin(), next.preferences.end(),
                                     [&](const auto& entry) { return entry.first == p.platform; });
        if (existing != next.preferences.end())
            existing->second = p;
        else
            next.preferences.emplace_back(p.platform, p);
        setState(std::move(next));
        appLogger().info(QString::fromUtf8("💾 Saved preference for ") + VideoPlatformX::displayName(p.platform, settingsText) +
                         QStringLiteral(": ") + p.qualityText);
    } catch (...) {
        appLogger().error(QStringLiteral("Failed to save platform preference"),
                          LogError(std::current_exception()));
    }
}

} // namespace korvel
