/*
 * Keeps the chosen search engine and builds result addresses from it. One table ties each engine
 * to its stored name and its label, and the conversions and the lists for the view are read from
 * it. The notifier loads the stored name when it is built, and a later choice changes the state
 * first and the preference store second.
 */
#include "features/browser/presentation/search_engine.h"

#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"

#include <array>
#include <stdexcept>

namespace korvel {

const QString SearchEngineNotifier::key = QStringLiteral("browser_search_engine");

namespace {
struct EngineNames {
    SearchEngine engine;
    const char* name;
    const char* label;
};
// Rows must stand in the order of the enum, because namesOf() uses the enum value as index: brave
// is 4 and so the fifth row. The names are what gets stored, so renaming one makes an earlier
// choice read as google.
constexpr std::array<EngineNames, 5> engineTable{{{SearchEngine::google, "google", "Google"},
                                                  {SearchEngine::bing, "bing", "Bing"},
                                                  {SearchEngine::duckDuckGo, "duckDuckGo", "DuckDuckGo"},
                                                  {SearchEngine::yahoo, "yahoo", "Yahoo"},
                                                  {SearchEngine::brave, "brave", "Brave"}}};

const EngineNames& namesOf(SearchEngine engine)
{
    return engineTable[size_t(engine)];
}
} // namespace

QString toString(SearchEngine engine)
{
    return QString::fromLatin1(namesOf(engine).name);
}

QString displayName(SearchEngine engine)
{
    return QString::fromLatin1(namesOf(engine).label);
}

SearchEngine searchEngineNamed(const QString& name)
{
    for (const EngineNames& entry : engineTable) {
        if (name == QLatin1String(entry.name))
            return entry.engine;
    }
    return SearchEngine::google;
}

SearchEngineNotifier::SearchEngineNotifier(std::shared_ptr<PreferenceStore> preferences, QObject* parent)
    : StateNotifier<SearchEngine>(SearchEngine::google, parent)
    , m_preferences(std::move(preferences))
{
    if (!m_preferences)
        throw std::invalid_argument("SearchEngineNotifier needs a preference store");
    try {
        // With nothing stored, no table row matches and google stays chosen.
        setState(searchEngineNamed(m_preferences->getString(key).value_or(QString())));
    } catch (const std::exception&) {
        // A value of another type names no engine either.
    }
}

QStringList SearchEngineNotifier::engines()
{
    QStringList names;
    for (const EngineNames& entry : engineTable)
        names.append(QString::fromLatin1(entry.name));
    return names;
}

QStringList SearchEngineNotifier::engineLabels()
{
    QStringList labels;
    for (const EngineNames& entry : engineTable)
        labels.append(QString::fromLatin1(entry.label));
    return labels;
}

QCoro::Task<> SearchEngineNotifier::setEngine(SearchEngine engine)
{
    setState(engine);
    // Keeps the store alive until the write ends, even if the notifier is destroyed meanwhile.
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    auto writing = preferences->setString(key, toString(engine));
    co_await std::move(writing);
}

void SearchEngineNotifier::choose(const QString& name)
{
    // Checked first because searchEngineNamed() would turn an unknown name into google and so
    // overwrite the current choice.
    if (!engines().contains(name))
        return;
    detach(setEngine(searchEngineNamed(name)), this);
}

QUrl searchUrl(SearchEngine engine, const QString& query)
{
    QString base = QStringLiteral("https://www.google.com/search");
    QString parameter = QStringLiteral("q");
    switch (engine) {
    case SearchEngine::google: break;
    case SearchEngine::bing: base = QStringLiteral("https://www.bing.com/search"); break;
    case SearchEngine::duckDuckGo: base = QStringLiteral("https://duckduckgo.com/"); break;
    case SearchEngine::yahoo:
        base = QStringLiteral("https://search.yahoo.com/search");
        parameter = QStringLiteral("p");
        break;
    case SearchEngine::brave: base = QStringLiteral("https://search.brave.com/search"); break;
    }
    // Encoding keeps the text inside its one parameter: "a b&c" for yahoo ends in "?p=a%20b%26c",
    // where a bare ampersand would start a second parameter.
    return QUrl(base + u'?' + parameter + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(query)),
                QUrl::StrictMode);
}

} // namespace korvel
