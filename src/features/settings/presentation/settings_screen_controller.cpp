#include "features/settings/presentation/settings_screen_controller.h"

#include "core/config/brand_config.h"

#include <algorithm>

namespace korvel {

namespace {
constexpr int sectionCount = 6;
const char* const sectionIcons[sectionCount] = {"tune", "download", "folder", "play_circle_outline", "explore",
                                                "terminal"};
} // namespace

SettingsScreenController::SettingsScreenController(std::shared_ptr<SettingsSectionRequest> request,
                                                   SettingsSearchDelegate::TextLookup text, QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_search(std::move(text), BrandConfig::current().offersGeoBypass())
{
    if (!m_request)
        throw std::invalid_argument("SettingsScreenController needs the section request");
}

void SettingsScreenController::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    // The index is read anew for every query, so a new language shows at once.
    m_search.invalidateCache();
    m_found = m_search.search(query);
    m_results.clear();
    for (const SettingsSearchResult& result : m_found)
        m_results.append(SettingsSearchHit{toString(result.section), result.label, result.sectionLabel,
                                           QString::fromLatin1(sectionIcons[int(result.section)])});
    Q_EMIT queryChanged();
}

QList<SettingsSectionEntry> SettingsScreenController::sections() const
{
    QList<SettingsSectionEntry> list;
    for (int index = 0; index < sectionCount; ++index) {
        const auto section = SettingsSection(index);
        list.append(SettingsSectionEntry{toString(section), labelKey(section), QString::fromLatin1(sectionIcons[index])});
    }
    return list;
}

void SettingsScreenController::takeRequest()
{
    if (const std::optional<SettingsSection> requested = m_request->take())
        selectSection(int(*requested));
}

bool SettingsScreenController::selectSection(int section)
{
    if (section < 0 || section >= sectionCount || SettingsSection(section) == m_section)
        return false;
    m_section = SettingsSection(section);
    Q_EMIT sectionChanged();
    return true;
}

void SettingsScreenController::chooseResult(int index)
{
    if (index < 0 || index >= m_found.size())
        return;
    const SettingsSection section = m_found.at(index).section;
    setQuery(QString());
    selectSection(int(section));
}

bool SettingsScreenController::handleKey(int key, bool autoRepeat)
{
    const int step = key == Qt::Key_Down ? 1 : key == Qt::Key_Up ? -1 : 0;
    if (step == 0)
        return false;
    if (!autoRepeat)
        selectSection(std::clamp(int(m_section) + step, 0, sectionCount - 1));
    return true;
}

} // namespace korvel
