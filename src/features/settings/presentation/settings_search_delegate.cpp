#include "features/settings/presentation/settings_search_delegate.h"

#include <stdexcept>

namespace korvel {

namespace {
struct IndexEntry {
    SettingsSection section;
    const char* labelKey;
};

// Only what the pages show: the index never offers a setting its page lacks,
// so the floating capture card's entry waits for its card, and the geo
// bypass is left out where the brand does not offer it.
constexpr IndexEntry entries[] = {
    {SettingsSection::general, "settings.enableNotifications"},
    {SettingsSection::general, "signals.sends.crashReports"},
    {SettingsSection::general, "signals.sends.usage"},
    {SettingsSection::downloads, "settings.concurrentDownloads"},
    {SettingsSection::downloads, "settings.autoStartDownloads"},
    {SettingsSection::downloads, "settings.autoClipboardDetection"},
    {SettingsSection::downloads, "bandwidth.title"},
    {SettingsSection::downloads, "qualityFallback.title"},
    {SettingsSection::downloads, "settingsFormatPreferences.forceRemux"},
    {SettingsSection::files, "settings.downloadLocation"},
    {SettingsSection::files, "settingsFiles.subfoldersTitle"},
    {SettingsSection::files, "settingsFiles.studioOutput"},
    {SettingsSection::player, "settingsPlayer.hardwareDecodeTitle"},
    {SettingsSection::player, "player.backgroundAudio"},
    {SettingsSection::browser, "adBlock.toggle"},
    {SettingsSection::browser, "popupBlocker.toggle"},
    {SettingsSection::browser, "https.toggle"},
    {SettingsSection::advanced, "settingsNetworkAdvanced.proxy"},
    {SettingsSection::advanced, "settingsNetworkAdvanced.geoBypass"},
    {SettingsSection::advanced, "advancedOptions.socketTimeout"},
    {SettingsSection::advanced, "advancedOptions.maxRetries"},
    {SettingsSection::advanced, "advancedOptions.httpChunkSize"},
    {SettingsSection::advanced, "settingsBackup.export"},
    {SettingsSection::advanced, "settingsBackup.import"},
    {SettingsSection::advanced, "settings.resetToDefaults"},
};
constexpr const char* geoBypassKey = "settingsNetworkAdvanced.geoBypass";
} // namespace

SettingsSearchDelegate::SettingsSearchDelegate(TextLookup text, bool offersGeoBypass)
    : m_text(std::move(text))
    , m_offersGeoBypass(offersGeoBypass)
{
    if (!m_text)
        throw std::invalid_argument("SettingsSearchDelegate needs a text lookup");
}

QList<SettingsSearchResult> SettingsSearchDelegate::buildIndex() const
{
    QList<SettingsSearchResult> index;
    for (const IndexEntry& entry : entries)
        if (m_offersGeoBypass || qstrcmp(entry.labelKey, geoBypassKey) != 0)
            index.append({entry.section, m_text(QString::fromLatin1(entry.labelKey)), m_text(labelKey(entry.section))});
    return index;
}

QList<SettingsSearchResult> SettingsSearchDelegate::search(const QString& query)
{
    const QString wanted = query.toLower().trimmed();
    if (wanted.isEmpty())
        return {};
    if (!m_index)
        m_index = buildIndex();
    QList<SettingsSearchResult> found;
    for (const SettingsSearchResult& entry : *m_index) {
        if (entry.label.toLower().contains(wanted) || entry.sectionLabel.toLower().contains(wanted))
            found.append(entry);
    }
    return found;
}

} // namespace korvel
