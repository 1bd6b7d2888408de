// Key lookups, and a language switch with 200 texts bound in QML.
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_service.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Times text lookups at three levels, then a whole language change seen from QML. Each benchmark
// gets its service from startService(), and those that read through AppLocalizations install it
// there first and put nullptr back at the end. Only the calls inside the state loops are timed, so
// loading files and building the scene stay out of the figures. The plugin import links in the
// module that the scene's "import Korvel.L10n" needs.
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)

using namespace korvel;
using namespace korvel::l10n;

namespace {
// Preferences live in memory, so no run inherits a language saved by another. Both coroutines are
// waited for in order, so the store is loaded before the service gets it and callers receive an
// initialised service.
std::shared_ptr<TranslationService> startService(const TranslationFileReader& files) {
    auto store = std::make_shared<PreferenceStore>(std::make_unique<MemoryPreferenceBackend>());
    QCoro::waitFor(store->reload());
    auto service = std::make_shared<TranslationService>(files, store);
    QCoro::waitFor(service->initialise(QStringLiteral("en_US")));
    return service;
}

void BM_GetterLookup(benchmark::State& state) {
    AppLocalizations::install(startService(translationFolderReader(bundledTranslationsFolder())));
    for (auto _ : state)
        benchmark::DoNotOptimize(AppLocalizations::homeUrlLabel());
    AppLocalizations::install(nullptr);
}

void BM_LookupWithArguments(benchmark::State& state) {
    AppLocalizations::install(startService(translationFolderReader(bundledTranslationsFolder())));
    for (auto _ : state)
        benchmark::DoNotOptimize(AppLocalizations::downloadsStartedPartial(2, 5, 3));
    AppLocalizations::install(nullptr);
}

// Asks the service directly by its dotted key, so nothing is installed in AppLocalizations here.
void BM_KeyLookupByText(benchmark::State& state) {
    auto service = startService(translationFolderReader(bundledTranslationsFolder()));
    const QString key = QStringLiteral("settingsNetworkAdvanced.proxyConfiguration");
    for (auto _ : state)
        benchmark::DoNotOptimize(service->translate(key));
}

// The list starts empty, so creating the scene makes no Text. Each delegate reads L10n.tr inside
// its binding, which is what makes it run again when that property signals a change.
const char* boundScene = R"(
import QtQuick
import Korvel.L10n
Column {
    property var keys: []
    Repeater {
        model: keys
        Text { text: L10n.tr.text(modelData) }
    }
}
)";

// A switch as the user makes it: the file is loaded and every bound text is
// looked up again before the call returns to the event loop.
void BM_SwitchLanguageWith200BoundTexts(benchmark::State& state) {
    // A second language whose every text differs, so each bound text really changes.
    QTemporaryDir folder;
    QFile english(bundledTranslationsFolder() + QStringLiteral("/en.json"));
    english.open(QIODevice::ReadOnly);
    const QByteArray bytes = english.readAll();
    QByteArray other = bytes;
    // Only a colon, a space and a quote together match, so "title": "Back" becomes "title": "»
    // Back", while keys and nested objects keep their form and both files hold the same keys.
    other.replace(": \"", ": \"» ");
    // Each QFile closes at the end of its pass, so both files are fully written before the service
    // reads the folder.
    for (const auto& [code, content] : {std::pair{"en", bytes}, std::pair{"de", other}}) {
        QFile file(folder.filePath(QString::fromLatin1(code) + QStringLiteral(".json")));
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }
    auto service = startService(translationFolderReader(folder.path()));
    AppLocalizations::install(service);

    QStringList keys;
    const QStringList all{QStringLiteral("home.urlLabel"), QStringLiteral("downloads.title"),
                          QStringLiteral("settings.title"), QStringLiteral("browser.back")};
    // Four keys over 200 entries bind each key 50 times.
    for (int i = 0; i < 200; ++i)
        keys << all.at(i % all.size());

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(boundScene, QUrl());
    std::unique_ptr<QObject> root(component.create());
    if (!root) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    // Filling the model here creates the 200 texts before timing starts.
    root->setProperty("keys", keys);

    bool german = false;
    for (auto _ : state) {
        // Flipped before use, so the first pass asks for "de" and the second for "en"; no two
        // passes in a row ask for the same language.
        german = !german;
        QCoro::waitFor(service->setLanguage(german ? QStringLiteral("de") : QStringLiteral("en")));
    }
    AppLocalizations::install(nullptr);
}
} // namespace

BENCHMARK(BM_GetterLookup)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_LookupWithArguments)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_KeyLookupByText)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_SwitchLanguageWith200BoundTexts)->UseRealTime()->Unit(benchmark::kMillisecond);
