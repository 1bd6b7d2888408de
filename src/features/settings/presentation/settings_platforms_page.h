#pragma once

#include "features/settings/domain/extraction_cache_port.h"
#include "features/settings/presentation/settings_view_values.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace korvel {

class BrowserCookieSource;

// The platforms block of the advanced page: the browser whose cookies the
// downloads take, and the extraction cache with its clear action. The
// cache is counted when the block opens and after a clear, never while the
// page only redraws.
class SettingsPlatformsPage final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made for each advanced page by SettingsScreenServices")
    Q_PROPERTY(QString cacheSize READ cacheSize NOTIFY cacheChanged)
    Q_PROPERTY(int cacheEntries READ cacheEntries NOTIFY cacheChanged)
    Q_PROPERTY(int cookieRevision READ cookieRevision NOTIFY cookieChoiceChanged)
public:
    // `cookieSourceChanged` tells the consumers of the cookie source to read it again.
    SettingsPlatformsPage(std::shared_ptr<BrowserCookieSource> cookies,
                          std::function<void()> cookieSourceChanged, std::shared_ptr<ExtractionCachePort> cache,
                          QObject* parent = nullptr);

    // "None" first, then each browser found now.
    Q_INVOKABLE korvel::SettingsChoiceList cookieChoices() const;
    // The chosen browser while it is found here; empty otherwise.
    Q_INVOKABLE QString cookieBrowser() const;
    Q_INVOKABLE QString cookieBrowserLabel() const;
    // Empty chooses none.
    Q_INVOKABLE void chooseCookieBrowser(const QString& name);
    QCoro::Task<> setCookieBrowser(QString name);
    int cookieRevision() const { return m_cookieRevision; }

    QString cacheSize() const;
    int cacheEntries() const { return m_entries; }
    Q_INVOKABLE void scanCache();
    Q_INVOKABLE void clearCache();
    QCoro::Task<> scan();
    QCoro::Task<> clear();

Q_SIGNALS:
    void cacheChanged();
    void cookieChoiceChanged();
    void notice(bool error, const QString& text);

private:
    std::shared_ptr<BrowserCookieSource> m_cookies;
    std::function<void()> m_cookieSourceChanged;
    std::shared_ptr<ExtractionCachePort> m_cache;
    qint64 m_size = 0;
    int m_entries = 0;
    int m_cookieRevision = 0;
};

} // namespace korvel
