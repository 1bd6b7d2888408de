/*
 * Brings stored settings data up to date at program start, in the order set by
 * runStartupMigrations: saved presets are raised to the current schema and seeded, per-platform
 * preferences are converted into presets appended to the same list, and retired filter keys are
 * removed. The preset upgrade judges from the records themselves what is left to do, while the
 * import and the filter removal set a marker key after their work, so an interrupted run is
 * repeated. Writes passed through require turn a refusal into an exception, which ends the current
 * step but not the ones after it.
 */
#include "features/settings/data/startup_migrations.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/migrations/remove_legacy_preload_cache.h"
#include "core/utils/async/detach.h"
#include "core/storage/preferences/preference_store.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/data/stored_presets.h"
#include "features/settings/domain/platform_quality_preference.h"
#include "features/settings/domain/settings_texts.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

namespace korvel {

namespace K = Settings;

namespace {

// A record without a numeric schemaVersion counts as version 0 and is therefore upgraded. The
// record must be a JSON object, since value() throws on other types.
bool isCurrent(const Json& record) {
    const Json version = record.value("schemaVersion", Json());
    const qint64 number = version.is_number() ? version.get<qint64>() : 0;
    // A record from a newer schema counts as current, so it is left alone and not rewritten in
    // this older form.
    if (number > FormatPresetExtended::currentSchemaVersion)
        return true;
    // The version number alone is not enough: a record at the current version that lacks a text
    // audioQualityIntent is still upgraded.
    return number == FormatPresetExtended::currentSchemaVersion && record.contains("audioQualityIntent") &&
           record["audioQualityIntent"].is_string();
}

// Makes a value of another type look like an absent one, so run treats it as having no preset
// list.
std::optional<QString> readText(const PreferenceStore& store, const QString& key) {
    try {
        return store.getString(key);
    } catch (const PreferenceTypeException&) {
        return std::nullopt;
    }
}

// Takes the task and the key by value, so the coroutine frame owns both while it is suspended. The
// key is used only to name the refused write in the exception.
QCoro::Task<> require(QCoro::Task<bool> write, QString key) {
    const bool stored = co_await std::move(write);
    if (!stored)
        throw AppException::storage(QStringLiteral("The preference store refused ") + key);
}

// Completes the log word "entr": 1 gives "entry", 2 gives "entries".
QString plural(int count) {
    return count == 1 ? QStringLiteral("y") : QStringLiteral("ies");
}

} // namespace

// A caller may pass its own generator to get predictable ids; an empty function selects random
// UUIDs without braces.
V2FormatPresetMigration::V2FormatPresetMigration(std::shared_ptr<PreferenceStore> store, UuidGenerator uuid)
    : m_store(std::move(store))
    , m_uuid(uuid ? std::move(uuid)
                  : UuidGenerator([] { return QUuid::createUuid().toString(QUuid::WithoutBraces); })) {}

QCoro::Task<int> V2FormatPresetMigration::seed(std::shared_ptr<PreferenceStore> store) {
    // The seeder must outlive its task: await it here rather than hand the task out.
    BuiltinPresetsSeeder seeder(std::move(store));
    const int seeded = co_await seeder.ensureSeeded();
    co_return seeded;
}

// Returns 1 when the working copy was rewritten and 0 otherwise. Failures are logged and swallowed
// here, so run still goes on to the saved presets.
QCoro::Task<int> V2FormatPresetMigration::migrateCurrentConfig() {
    try {
        const auto text = m_store->getString(K::currentConfig);
        if (!text || text->isEmpty())
            co_return 0;
        const Json json = parseJsonLenient(text->toUtf8());
        // The object test comes first because isCurrent may only be given an object; unparseable
        // text ends here as well.
        if (!json.is_object() || isCurrent(json))
            co_return 0;
        FormatPresetExtended preset = FormatPresetExtended::fromJson(json);
        preset.schemaVersion = FormatPresetExtended::currentSchemaVersion;
        {
        auto pending = require(m_store->setString(K::currentConfig, toQString(preset.toJson().dump())),
                         K::currentConfig);
        co_await std::move(pending);
    }
        co_return 1;
    } catch (...) {
        appLogger().error(QStringLiteral("V2FormatPresetMigration: current_config migration failed; leaving "
                                         "the working copy untouched"),
                          LogError(std::current_exception()));
        co_return 0;
    }
}

QCoro::Task<FormatPresetMigrationResult> V2FormatPresetMigration::run() {
    // The run holds what it works on, so it never reads its migration after an await.
    const std::shared_ptr<PreferenceStore> store = m_store;
    const UuidGenerator uuid = m_uuid;
    const int configCount = co_await migrateCurrentConfig();
    const auto text = readText(*store, K::formatPresets);
    // With no list there is nothing to upgrade, so only the built-ins are seeded.
    if (!text || text->isEmpty()) {
        const int seeded = co_await seed(store);
        appLogger().info(QStringLiteral("V2FormatPresetMigration: clean install, seeded ") +
                         QString::number(seeded) + QStringLiteral(" built-ins"));
        co_return FormatPresetMigrationResult{configCount, seeded, false};
    }
    const auto records = storedPresetRecords(*store);
    if (!records) {
        appLogger().error(
            QStringLiteral("V2FormatPresetMigration: corrupt format_presets JSON, recovering by reseed"));
        // The unreadable text is kept aside rather than destroyed.
        co_await store->setString(unreadableListKey, *text);
        {
        // The seeding below starts only once the unreadable list is gone; a refused removal throws
        // and ends the run.
        auto pending = require(store->remove(K::formatPresets), K::formatPresets);
        co_await std::move(pending);
    }
        const int seeded = co_await seed(store);
        co_return FormatPresetMigrationResult{configCount, seeded, false};
    }
    // all_of is true for an empty list, hence the separate isEmpty test. A stored "[]" takes the
    // long path instead: it is written back unchanged and then seeded.
    const bool allCurrent = std::all_of(records->begin(), records->end(), isCurrent);
    if (!records->isEmpty() && allCurrent) {
        const int seeded = co_await seed(store);
        appLogger().info(QStringLiteral("V2FormatPresetMigration: saved presets current, migrated ") +
                         QString::number(configCount) + QStringLiteral(" working config, seeded ") +
                         QString::number(seeded) + QStringLiteral(" missing built-ins"));
        co_return FormatPresetMigrationResult{configCount, seeded, configCount == 0};
    }
    // Starts from the working copy's result, so with that one migrated and two of three saved
    // records outdated the final count is 3.
    int count = configCount;
    Json mapped = Json::array();
    for (const Json& record : *records) {
        if (isCurrent(record)) {
            // Current records are copied as they are, which keeps the order of the list and fields
            // this version may not know.
            mapped.push_back(record);
            continue;
        }
        try {
            Json copy = record;
            const QString id =
                copy.contains("id") && copy["id"].is_string() ? jsonString(copy["id"]) : QString();
            // A missing, non-text or blank id gets a fresh one; another id is kept exactly as
            // stored, without trimming.
            copy["id"] = toStdString(id.trimmed().isEmpty() ? uuid() : id);
            // Only a missing or null flag is filled in, marking the record as the user's own; an
            // existing value stays.
            if (!copy.contains("isBuiltIn") || copy["isBuiltIn"].is_null())
                copy["isBuiltIn"] = false;
            FormatPresetExtended preset = FormatPresetExtended::fromJson(copy);
            preset.schemaVersion = FormatPresetExtended::currentSchemaVersion;
            mapped.push_back(preset.toJson());
            // Reached only after a successful conversion, so records kept unread are not counted.
            // Either way each input record yields one output record.
            ++count;
        } catch (const std::exception& error) {
            // One unreadable record stays as it is; the others are upgraded.
            appLogger().warning(
                QStringLiteral("V2FormatPresetMigration: kept an unreadable preset record as it is: ") +
                QString::fromUtf8(error.what()));
            mapped.push_back(record);
        }
    }
    {
        // The list is replaced in a single write after the loop. If the store refuses it, the
        // exception skips the seeding.
        auto pending = require(store->setString(K::formatPresets, toQString(mapped.dump())), K::formatPresets);
        co_await std::move(pending);
    }
    const int seeded = co_await seed(store);
    appLogger().info(QStringLiteral("V2FormatPresetMigration: migrated ") + QString::number(count) +
                     QStringLiteral(" preset records, seeded ") + QString::number(seeded) +
                     QStringLiteral(" built-ins"));
    co_return FormatPresetMigrationResult{count, seeded, false};
}

namespace {

// Chooses the audio quality by precedence: bestAvailable wins over a target bitrate, then comes a
// target bitrate of at least 1, and otherwise automatic bounded at 128. The free text is consulted
// only when neither intent nor target is present. Each path returns a value, which convert relies
// on when it calls value().
std::optional<AudioQualityChoice> audioChoiceFor(const PlatformQualityPreference& pref) {
    std::optional<int> targetBitrate;
    if (pref.qualityTarget && pref.qualityTarget->fileType == DownloadFileType::audio &&
        pref.qualityTarget->targetBitrateKbps.value_or(0) >= 1)
        targetBitrate = pref.qualityTarget->targetBitrateKbps;
    if (pref.qualityIntent == DownloadQualityIntent::bestAvailable)
        return AudioQualityChoice{AudioQualityIntent::bestAvailable, std::nullopt};
    if (!pref.qualityIntent && !pref.qualityTarget) {
        static const QRegularExpression kbps(QStringLiteral("(\\d+)\\s*kbps"),
                                             QRegularExpression::CaseInsensitiveOption);
        // "192 kbps" gives an explicit 192. "0 kbps", or a number too large for int, which toInt
        // turns into 0, falls through to the bounded 128.
        const auto match = kbps.match(pref.qualityText);
        if (match.hasMatch() && match.captured(1).toInt() > 0)
            return AudioQualityChoice{AudioQualityIntent::explicitBitrate, match.captured(1).toInt()};
    } else if (targetBitrate) {
        return AudioQualityChoice{AudioQualityIntent::explicitBitrate, targetBitrate};
    }
    return AudioQualityChoice{AudioQualityIntent::boundedAutomatic, 128};
}

FormatPresetExtended convert(VideoPlatform platform, const PlatformQualityPreference& pref) {
    // The file type decides when present; the media type is only the fallback.
    const bool audioOnly =
        pref.fileType ? *pref.fileType == DownloadFileType::audio : pref.mediaType == MediaType::audio;
    FormatPresetExtended p;
    // The id depends on the platform alone, so converting the same platform again gives the same
    // id. The importer uses this to recognise presets it has already added.
    p.id = QStringLiteral("imported_") + name(platform);
    p.name = settingsText(QStringLiteral("home.importedPresetName"));
    p.name.replace(QStringLiteral("{platform}"), VideoPlatformX::displayName(platform, settingsText));
    p.isBuiltIn = false;
    p.maxResolution = pref.maxResolution.value_or(0);
    p.videoCodec = pref.videoCodec.value_or(QStringLiteral("auto"));
    p.audioCodec = pref.audioCodec.value_or(QStringLiteral("auto"));
    p.fpsPreference = pref.fpsPreference.value_or(QStringLiteral("auto"));
    // An audio target's output format takes precedence over the preference's own container. With
    // neither present, audio gets "mp3" and video gets "mp4".
    if (pref.qualityTarget && pref.qualityTarget->fileType == DownloadFileType::audio &&
        pref.qualityTarget->outputFormat)
        p.containerFormat = *pref.qualityTarget->outputFormat;
    else
        p.containerFormat =
            pref.containerFormat.value_or(audioOnly ? QStringLiteral("mp3") : QStringLiteral("mp4"));
    p.audioOnly = audioOnly;
    const AudioQualityChoice choice = audioOnly
                                          ? audioChoiceFor(pref).value()
                                          : AudioQualityChoice{AudioQualityIntent::boundedAutomatic, 128};
    p.audioQualityIntent = choice.intent;
    p.audioBitrate = choice.bitrate;
    p.subtitlesEnabled = pref.subtitlesEnabled;
    p.embedThumbnail = pref.embedThumbnail;
    p.embedMetadata = pref.embedMetadata;
    p.embedChapters = pref.embedChapters;
    p.platformScope = name(platform);
    p.createdAt = pref.savedAt;
    // Called last, when the audio fields it may have to reconcile are already set.
    p.applyAudioInvariant();
    return p;
}

} // namespace

V2SavedPrefToPresetImporter::V2SavedPrefToPresetImporter(std::shared_ptr<PreferenceStore> store)
    : m_store(std::move(store)) {}

// Sets the marker that stops later runs, then passes the count through. A refused marker throws,
// so the import is tried again at the next start.
QCoro::Task<int> V2SavedPrefToPresetImporter::finish(int count) {
    {
        auto pending = require(m_store->setBool(markerKey, true), markerKey);
        co_await std::move(pending);
    }
    co_return count;
}

QCoro::Task<int> V2SavedPrefToPresetImporter::run() {
    if (m_store->getBool(markerKey).value_or(false))
        co_return 0;
    const auto text = m_store->getString(K::platformPreferences);
    // This and the other early exits below also set the marker, so absent, corrupt or unusable
    // preferences are not examined again at each start.
    if (!text || text->isEmpty())
        {
        auto finishing = finish(0);
        const int finished = co_await std::move(finishing);
        co_return finished;
    }
    const Json json = parseJsonLenient(text->toUtf8());
    if (json.is_discarded()) {
        appLogger().error(QStringLiteral("V2SavedPrefToPresetImporter: corrupt savedPref JSON, skipping"));
        {
        auto finishing = finish(0);
        const int finished = co_await std::move(finishing);
        co_return finished;
    }
    }
    if (!json.is_object())
        {
        auto finishing = finish(0);
        const int finished = co_await std::move(finishing);
        co_return finished;
    }
    QList<FormatPresetExtended> converted;
    for (const auto& [key, value] : json.items()) {
        // The try block sits inside the loop so that one bad entry costs only itself.
        try {
            const VideoPlatform platform = VideoPlatformX::fromDbString(toQString(key));
            converted.append(convert(platform, PlatformQualityPreference::fromJson(value)));
        } catch (const std::exception&) {
            appLogger().warning(QStringLiteral("V2SavedPrefToPresetImporter: skipping unparseable entry \"") +
                                toQString(key) + QStringLiteral("\""));
        }
    }
    if (converted.isEmpty())
        {
        auto finishing = finish(0);
        const int finished = co_await std::move(finishing);
        co_return finished;
    }
    // Existing records go back into the new list unchanged and in order, including those without a
    // text id, because the write below replaces the whole key.
    const QList<Json> existing = storedPresetRecords(*m_store).value_or(QList<Json>());
    QSet<QString> ids;
    Json list = Json::array();
    for (const Json& record : existing) {
        if (record.contains("id") && record["id"].is_string())
            ids.insert(jsonString(record["id"]));
        list.push_back(record);
    }
    int added = 0;
    for (const FormatPresetExtended& preset : converted) {
        if (ids.contains(preset.id))
            continue;
        // Recording the id at once also catches two entries that resolve to the same platform: the
        // first is added, the second skipped.
        ids.insert(preset.id);
        list.push_back(preset.toJson());
        ++added;
    }
    if (added == 0)
        {
        auto finishing = finish(0);
        const int finished = co_await std::move(finishing);
        co_return finished;
    }
    {
        // The list is written before the marker. If the program stops between the two, the next
        // run finds these ids in the list, adds nothing and only sets the marker.
        auto pending = require(m_store->setString(K::formatPresets, toQString(list.dump())), K::formatPresets);
        co_await std::move(pending);
    }
    co_await finish(added);
    appLogger().info(QStringLiteral("V2SavedPrefToPresetImporter: imported ") + QString::number(added) +
                     QStringLiteral(" saved-pref entr") + plural(added) +
                     QStringLiteral(" as preset shadows"));
    co_return added;
}

const QStringList& ClearHiddenDownloadFilters::retiredKeys() {
    static const QStringList keys{K::archiveEnabled, K::dateAfter, K::dateBefore, K::minDuration,
                                  K::maxDuration};
    return keys;
}

// Static, with the store passed by value, so the coroutine keeps the store alive across its
// awaits. A refused removal throws and ends the loop.
QCoro::Task<QStringList>
ClearHiddenDownloadFilters::removeRetiredKeys(std::shared_ptr<PreferenceStore> store) {
    QStringList removed;
    for (const QString& key : retiredKeys()) {
        // Skipping absent keys keeps the result to what was really removed, and lets a repeated
        // run pick up where a failed one stopped.
        if (!store->containsKey(key))
            continue;
        {
        auto pending = require(store->remove(key), key);
        co_await std::move(pending);
    }
        removed.append(key);
    }
    co_return removed;
}

QCoro::Task<> ClearHiddenDownloadFilters::run(std::shared_ptr<PreferenceStore> store) {
    try {
        if (store->getBool(markerKey).value_or(false))
            co_return;
        const QStringList removed = co_await removeRetiredKeys(store);
        {
        // Set only after all the removals were accepted; an earlier marker would leave the
        // remaining keys in place for good.
        auto pending = require(store->setBool(markerKey, true), markerKey);
        co_await std::move(pending);
    }
        if (!removed.isEmpty())
            appLogger().info(QStringLiteral("[Migration] Cleared ") + QString::number(removed.size()) +
                             QStringLiteral(" hidden download filter(s): ") +
                             removed.join(QStringLiteral(", ")));
    } catch (...) {
        // The failure ends here, so startup goes on and the unset marker leaves the work for the
        // next start.
        appLogger().debug(QStringLiteral("[Migration] Could not clear hidden filters: ") +
                          errorText(std::current_exception()));
    }
}

// onMark may be empty. It is called for a step only when that step did not throw, so a missing
// mark means the step failed.
QCoro::Task<> runStartupMigrations(std::shared_ptr<PreferenceStore> store, QString cacheDirectory,
                                   std::function<void(const QString&)> onMark) {
    try {
        V2FormatPresetMigration migration(store);
        co_await migration.run();
        if (onMark)
            onMark(QStringLiteral("v2_format_preset_migration_done"));
    } catch (...) {
        appLogger().error(QStringLiteral("V2FormatPresetMigration unexpectedly threw"),
                          LogError(std::current_exception()));
    }
    // Has its own try block, so the import runs even when the preset upgrade failed. It comes
    // second because it appends to the list the upgrade may have rewritten or reseeded.
    try {
        V2SavedPrefToPresetImporter importer(store);
        co_await importer.run();
        if (onMark)
            onMark(QStringLiteral("v2_savedpref_import_done"));
    } catch (...) {
        appLogger().error(QStringLiteral("V2SavedPrefToPresetImporter unexpectedly threw"),
                          LogError(std::current_exception()));
    }
    // Needs no try block here, since run catches its own exceptions.
    co_await ClearHiddenDownloadFilters::run(store);
    // Detached, not awaited: startup does not wait for the cache removal, and its outcome is not
    // reported to the caller.
    detach(RemoveLegacyPreloadCache::run(cacheDirectory), nullptr);
}

} // namespace korvel
