#pragma once

#include "core/network/state_cell.h"
#include "core/platform/timer_source.h"
#include "core/utils/async/lifetime.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

class AutocompleteNotifier;
class RecentSearchesNotifier;
class UsageEvents;
class YouTubeExploreNotifier;

// What the Explore screen asks of the application beyond its own state.
class ExploreScreenServices {
public:
    virtual ~ExploreScreenServices() = default;
    // Channel discovery (the search sheet in following mode) over `view`'s window.
    virtual void findSource(QString query, QPointer<QObject> view) = 0;
    // The desktop clipboard's text; none when empty, without text or secret.
    virtual QCoro::Task<std::optional<QString>> clipboardText() = 0;
};

// One Explore screen: its two tabs, the one search field they share, and
// what that field's edits and searches do on each tab. It lives as long as
// the screen; the page, selection and search belong to the app-long
// notifiers.
class ExploreScreenState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Explore destination")
    // 0: Discover, 1: Following.
    Q_PROPERTY(int activeTabIndex READ activeTabIndex NOTIFY changed)
    Q_PROPERTY(bool resultsMode READ resultsMode NOTIFY changed)
    Q_PROPERTY(bool discoverOffered READ discoverOffered CONSTANT)
    Q_PROPERTY(bool showTabHeader READ showTabHeader NOTIFY changed)
    Q_PROPERTY(bool showPresetChip READ showPresetChip CONSTANT)
    Q_PROPERTY(QString contentId READ contentId NOTIFY changed)
    Q_PROPERTY(QString fieldText READ fieldText NOTIFY fieldTextChanged)
    Q_PROPERTY(QString hintKey READ hintKey NOTIFY changed)
    Q_PROPERTY(bool showsClearButton READ showsClearButton NOTIFY fieldTextChanged)
    Q_PROPERTY(QString followingQuery READ followingQuery NOTIFY changed)
    Q_PROPERTY(bool overlayShown READ overlayShown NOTIFY changed)
    // The overlay's rows: up to 8 suggestions, else up to 5 recent searches.
    Q_PROPERTY(QStringList visibleSuggestions READ visibleSuggestions NOTIFY changed)
    Q_PROPERTY(bool showingRecent READ showingRecent NOTIFY changed)
    Q_PROPERTY(bool suggestionsLoading READ suggestionsLoading NOTIFY changed)
    Q_PROPERTY(int selectedSuggestion READ selectedSuggestion NOTIFY changed)
    // The discovery page's recent searches: up to 8, none while loading or failed.
    Q_PROPERTY(QStringList recentChips READ recentChips NOTIFY changed)
public:
    enum class Section { discovery, subscriptions };
    Q_ENUM(Section)
    enum class Tab { discovery, subscriptions };
    Q_ENUM(Tab)

    struct Brand {
        bool exploreEnabled = false;
        bool followingStandalone = false;
    };
    struct Deps {
        std::shared_ptr<YouTubeExploreNotifier> explore;
        std::shared_ptr<AutocompleteNotifier> autocomplete;
        std::shared_ptr<RecentSearchesNotifier> recentSearches;
        std::shared_ptr<UsageEvents> usage;
        std::shared_ptr<StateCell<std::optional<qint64>>> followingSelection;
        std::shared_ptr<StateCell<int>> followingFeedLimit;
        std::shared_ptr<ExploreScreenServices> services;
        std::shared_ptr<TimerSource> timers;
        Brand brand;
    };

    ExploreScreenState(Deps deps, Section section, QObject* parent = nullptr);

    Tab activeTab() const { return m_activeTab; }
    int activeTabIndex() const { return int(m_activeTab); }
    bool resultsMode() const;
    bool discoverOffered() const { return m_deps.brand.exploreEnabled; }
    bool showTabHeader() const { return !resultsMode() && !m_deps.brand.followingStandalone; }
    bool showPresetChip() const { return !m_deps.brand.followingStandalone; }
    // "results", "discovery" or "subscriptions": the content shown.
    QString contentId() const;
    const QString& fieldText() const { return m_fieldText; }
    QString hintKey() const;
    // A field holding anything, spaces too, offers clearing; an empty one pasting.
    bool showsClearButton() const { return !m_fieldText.isEmpty(); }
    const QString& followingQuery() const { return m_followingQuery; }
    bool overlayShown() const { return m_overlayShown; }
    QStringList visibleSuggestions() const;
    bool showingRecent() const;
    bool suggestionsLoading() const;
    int selectedSuggestion() const { return m_selectedSuggestion; }
    QStringList recentChips() const;
    Q_INVOKABLE void removeRecentSearch(const QString& term);
    Q_INVOKABLE void clearRecentSearches();
    // The overlay's width under a field `fieldWidth` wide.
    Q_INVOKABLE static double overlayWidth(double fieldWidth);

    // A key pressed or repeated in the field while the overlay is open;
    // true when the overlay took it, false when it is the field's.
    Q_INVOKABLE bool handleKey(int key);
    // A row of the overlay: it becomes the field's text and is searched.
    Q_INVOKABLE void chooseSuggestion(const QString& text);

    // Every change of the field's text, typed or set here.
    Q_INVOKABLE void textChanged(const QString& text);
    Q_INVOKABLE void performSearch(const QString& raw);
    void setActiveTab(Tab tab);
    // A tab button: 0 for Discover, 1 for Following.
    Q_INVOKABLE void selectTab(int tab) { setActiveTab(tab == 0 ? Tab::discovery : Tab::subscriptions); }
    // The discovery page's searches and the Following workspace's "open source".
    Q_INVOKABLE void discoverySearch(const QString& text);
    Q_INVOKABLE void clearFollowingSearch();
    Q_INVOKABLE void findSource(const QString& query, QObject* view);
    Q_INVOKABLE void backToDiscovery();
    Q_INVOKABLE void clearField();
    Q_INVOKABLE void pasteFromClipboard();
    Q_INVOKABLE void closeOverlay();
    static constexpr std::chrono::milliseconds kBlurClose{200};
    // The field's focus; a loss closes the overlay once it has lasted.
    Q_INVOKABLE void focusChanged(bool focused);

Q_SIGNALS:
    void changed();
    void fieldTextChanged();
    // The view moves the keyboard focus to or from the field.
    void focusFieldRequested();
    void unfocusFieldRequested();

private:
    QStringList recentTerms(int count) const;
    void setFieldText(const QString& text);
    void setOverlay(bool shown);
    QCoro::Task<> paste();

    Deps m_deps;
    Tab m_activeTab;
    QString m_fieldText;
    QString m_discoveryQuery;
    QString m_followingQuery;
    bool m_overlayShown = false;
    bool m_focused = false;
    int m_selectedSuggestion = -1;
    std::unique_ptr<TimerSource::Handle> m_blurClose;
};

} // namespace korvel
