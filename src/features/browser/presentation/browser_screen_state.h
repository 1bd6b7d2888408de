#pragma once

#include "features/browser/domain/browser_shortcut_controller.h"
#include "features/browser/presentation/browser_tab.h"
#include "features/browser/presentation/browser_tab_list_model.h"
#include "features/browser/presentation/browser_view_values.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>

namespace korvel {

class Breadcrumbs;
class BrowserEntryList;
class BrowserYouTubeCapture;
class BrowserMediaDownloads;
class BrowserNavigationRequests;
class BrowserRequestRules;
class BrowserSwitchNotifier;
class Clock;
class ExternalBrowser;
class SearchEngineNotifier;
class WebViewEnvironmentService;
class WebViewExtensionDownloadService;
class YouTubeWebViewSnapshotService;

// The browser destination's state: its tabs (kept while the destination
// is hidden), the address bar, the history and bookmarks menus, find in
// page and the found media's downloads. The shared web view profile
// starts when the destination is first shown.
class BrowserScreenState final : public QObject, private BrowserShortcutTarget {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QAbstractListModel* tabs READ tabModel CONSTANT)
    Q_PROPERTY(int activeIndex READ activeIndex NOTIFY tabsChanged)
    Q_PROPERTY(korvel::BrowserTab* activeTab READ activeTab NOTIFY tabsChanged)
    Q_PROPERTY(bool bookmarked READ bookmarked NOTIFY pagesChanged)
    Q_PROPERTY(QList<korvel::BrowserPageRow> history READ history NOTIFY pagesChanged)
    Q_PROPERTY(QList<korvel::BrowserPageRow> bookmarks READ bookmarks NOTIFY pagesChanged)
    Q_PROPERTY(bool popupBlocking READ popupBlocking NOTIFY switchesChanged)
    Q_PROPERTY(QString searchEngineName READ searchEngineName NOTIFY switchesChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
public:
    enum Status { Idle, Starting, Ready, RuntimeMissing, Failed };
    Q_ENUM(Status)

    static constexpr int maxTabs = 10;
    // Longer typed text is searched for in part.
    static constexpr int maxQueryLength = 2048;
    // A page that has not run its filter scripts by then will not.
    static constexpr std::chrono::milliseconds pageScriptBound{3000};

    struct Deps {
        std::shared_ptr<WebViewEnvironmentService> environment;
        std::shared_ptr<BrowserRequestRules> rules;
        std::shared_ptr<BrowserEntryList> history;
        std::shared_ptr<BrowserEntryList> bookmarks;
        std::shared_ptr<SearchEngineNotifier> searchEngine;
        std::shared_ptr<BrowserSwitchNotifier> popupBlock;
        std::shared_ptr<BrowserNavigationRequests> requests;
        std::shared_ptr<BrowserMediaDownloads> downloads;
        std::shared_ptr<ExternalBrowser> external;
        std::shared_ptr<const Clock> clock;
        // The error reports' trail: a page that did not load, by host and code only.
        std::shared_ptr<Breadcrumbs> breadcrumbs;
        // What the downloads read of a YouTube video the person watches here.
        std::shared_ptr<YouTubeWebViewSnapshotService> youtubeSnapshots;
        // Answers the page agent's catalog requests.
        std::shared_ptr<WebViewExtensionDownloadService> pageCatalogs;
    };

    explicit BrowserScreenState(Deps deps, QObject* parent = nullptr);
    ~BrowserScreenState() override;

    Status status() const { return m_status; }
    const QList<BrowserTab*>& tabs() const { return m_tabs; }
    QAbstractListModel* tabModel() { return &m_tabModel; }
    int activeIndex() const { return m_active; }
    BrowserTab* activeTab() const;
    bool bookmarked() const;
    QList<BrowserPageRow> history() const;
    QList<BrowserPageRow> bookmarks() const;
    bool popupBlocking() const;
    QString searchEngineName() const;
    QString message() const { return m_message; }

    // The destination was shown: starts the profile once and takes the
    // navigation request waiting for it.
    Q_INVOKABLE void start();
    // Whether the destination is on screen: a page's own download button
    // counts only then.
    Q_INVOKABLE void setShown(bool shown) { m_shown = shown; }
    // The shell's shortcuts reach this screen while it exists.
    Q_INVOKABLE void attachShortcuts(QObject* controller);

    // False with "browser.maxTabsReached" when ten are open.
    Q_INVOKABLE bool newTab(const QString& url = {});
    Q_INVOKABLE void closeTab(int index);
    Q_INVOKABLE void selectTab(int index);
    // An address loads; anything else is searched with the chosen engine.
    Q_INVOKABLE void submitAddress(const QString& text);
    Q_INVOKABLE void openPage(const QString& url);
    Q_INVOKABLE void goHome();
    Q_INVOKABLE void toggleBookmark();
    Q_INVOKABLE void copyLink();
    Q_INVOKABLE void openExternal();
    Q_INVOKABLE void openExternalOffer();
    // The brand's help page for the missing web component.
    Q_INVOKABLE void openHelp();
    Q_INVOKABLE void downloadMedia(int index);
    Q_INVOKABLE void clearMessage();

    // The address the bar's text leads to: none for blank text.
    QUrl addressFor(const QString& text, bool* typedWithoutScheme = nullptr) const;

Q_SIGNALS:
    void statusChanged();
    void tabsChanged();
    void pagesChanged();
    void switchesChanged();
    void messageChanged();
    void findRequested();
    // A download is recovered through the shown page: its media panel opens.
    void sniffPanelRequested();

private:
    void showFindInPage() override { Q_EMIT findRequested(); }
    void closeActiveTab() override { closeTab(m_active); }
    QCoro::Task<> startEnvironment();
    void takeRequest();
    BrowserTab* makeTab();
    BrowserTab* addTab();
    void say(const QString& key);
    void visited(const QUrl& url, const QString& title);
    QCoro::Task<> external(QUrl url);
    // Runs the page's content filter scripts as the switches stand.
    QCoro::Task<> filterPage(BrowserTab* tab);
    // Installs the page agent's bridge in the tab's page.
    QCoro::Task<> bridgePage(BrowserTab* tab);
    void openDownloadOptions(BrowserTab* tab);

    Deps m_deps;
    Status m_status = Idle;
    QList<BrowserTab*> m_tabs;
    BrowserTabListModel m_tabModel{m_tabs};
    int m_active = -1;
    int m_takenSerial = 0;
    bool m_shown = true;
    QString m_message;
    QPointer<BrowserShortcutController> m_shortcuts;
    BrowserYouTubeCapture* m_capture = nullptr;
};

} // namespace korvel
