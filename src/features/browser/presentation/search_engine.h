#pragma once

#include "core/providers/state_notifier.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace korvel {

class PreferenceStore;

// The address bar's search engines, in the order they are offered.
enum class SearchEngine { google, bing, duckDuckGo, yahoo, brave };

QString toString(SearchEngine engine);
QString displayName(SearchEngine engine);
// A stored name that names no engine reads as google.
SearchEngine searchEngineNamed(const QString& name);
// The engine's results page for the text.
QUrl searchUrl(SearchEngine engine, const QString& query);

// The address bar's engine, kept by name under "browser_search_engine".
// A choice shows at once and is then stored; a refused write is not reported.
class SearchEngineNotifier final : public StateNotifier<SearchEngine> {
    Q_OBJECT
    Q_PROPERTY(QString engine READ engineName NOTIFY stateChanged)
    Q_PROPERTY(QList<QString> engines READ engines CONSTANT)
    Q_PROPERTY(QList<QString> engineLabels READ engineLabels CONSTANT)
public:
    static const QString key;

    explicit SearchEngineNotifier(std::shared_ptr<PreferenceStore> preferences, QObject* parent = nullptr);

    QString engineName() const { return toString(state()); }
    static QStringList engines();
    static QStringList engineLabels();

    QCoro::Task<> setEngine(SearchEngine engine);
    // By name, for a view that does not wait; an unknown name changes nothing.
    Q_INVOKABLE void choose(const QString& name);

private:
    std::shared_ptr<PreferenceStore> m_preferences;
};

} // namespace korvel
