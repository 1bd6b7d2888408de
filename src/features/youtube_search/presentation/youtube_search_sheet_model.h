#pragma once

#include "features/command_bar/presentation/dialog_host.h"
#include "features/following/presentation/following_watch.h"
#include "features/youtube_search/presentation/follow_runner.h"
#include "features/youtube_search/domain/follow_targets.h"
#include "features/youtube_search/domain/search_sheet_callbacks.h"
#include "features/youtube_search/presentation/creator_list_model.h"
#include "features/youtube_search/presentation/search_result_download_actions.h"
#include "features/youtube_search/presentation/youtube_result_list_model.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace korvel {

class AutocompleteNotifier;
class InstagramAuthorSearchNotifier;
class RecentSearchesNotifier;
class TikTokAuthorSearchNotifier;
class YouTubeSearchNotifier;

// The search sheet the home flow opens for a search text: YouTube videos
// and channels, TikTok creators and Instagram profiles, each tab over a
// search of the sheet's own that ends with it; suggestions and the recent
// terms are shared with the rest of the app.
class YouTubeSearchSheetModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(YouTubeSearchSheetModel)
    QML_UNCREATABLE("made by the home flow")
    Q_PROPERTY(int platform READ platform NOTIFY changed)
    Q_PROPERTY(QString initialText READ initialText CONSTANT)
    Q_PROPERTY(QString fieldText READ fieldText NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    // youtube: "autocomplete", "loading", "error", "start", "empty" or "list".
    Q_PROPERTY(QString youtubeView READ youtubeView NOTIFY changed)
    Q_PROPERTY(QObject* results READ results CONSTANT)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(bool moreFailed READ moreFailed NOTIFY changed)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY changed)
    Q_PROPERTY(bool suggestionsLoading READ suggestionsLoading NOTIFY changed)
    Q_PROPERTY(bool recentLoading READ recentLoading NOTIFY changed)
    Q_PROPERTY(QStringList recentTerms READ recentTerms NOTIFY changed)
    // tiktok and instagram: "loading", "error", "list", "empty" (searched,
    // nobody found) or "idle".
    Q_PROPERTY(QString tiktokView READ tiktokView NOTIFY changed)
    Q_PROPERTY(QObject* tiktokAuthors READ tiktokAuthors CONSTANT)
    Q_PROPERTY(bool tiktokLoadingMore READ tiktokLoadingMore NOTIFY changed)
    Q_PROPERTY(bool tiktokMoreFailed READ tiktokMoreFailed NOTIFY changed)
    Q_PROPERTY(QString instagramView READ instagramView NOTIFY changed)
    Q_PROPERTY(QObject* instagramAuthors READ instagramAuthors CONSTANT)
    // Channel discovery: rows follow instead of being picked.
    Q_PROPERTY(bool followingMode READ followingMode CONSTANT)
    // Changes whenever a follow button may read differently.
    Q_PROPERTY(int followRevision READ followRevision NOTIFY changed)
public:
    enum Platform { youtube, tiktok, instagram };
    Q_ENUM(Platform)

    struct Deps {
        std::shared_ptr<YouTubeSearchNotifier> youtube;
        std::shared_ptr<TikTokAuthorSearchNotifier> tiktok;
        std::shared_ptr<InstagramAuthorSearchNotifier> instagram;
        std::shared_ptr<AutocompleteNotifier> autocomplete;
        std::shared_ptr<RecentSearchesNotifier> recent;
        YouTubeResultListModel::Describe describe;
        TextLookup tr;
        SearchSheetCallbacks callbacks;
        SearchResultDownloadActions actions;
        // Given in following mode only, both of them.
        std::optional<FollowRunner::Ports> follow;
        std::shared_ptr<FollowingWatch<QList<SubscribedChannel>>> followed;
    };

    YouTubeSearchSheetModel(QString initialQuery, Deps deps, QObject* parent = nullptr);
    ~YouTubeSearchSheetModel() override;

    int platform() const { return m_platform; }
    QString initialText() const { return m_initial; }
    QString fieldText() const { return m_field; }
    bool searching() const;
    QString youtubeView() const;
    QObject* results() { return &m_results; }
    YouTubeResultListModel& resultList() { return m_results; }
    bool loadingMore() const;
    bool moreFailed() const;
    QStringList suggestions() const;
    bool suggestionsLoading() const;
    bool recentLoading() const;
    QStringList recentTerms() const;
    QString tiktokView() const;
    QObject* tiktokAuthors() { return &m_tiktokRows; }
    bool tiktokLoadingMore() const;
    bool tiktokMoreFailed() const;
    QString instagramView() const;
    QObject* instagramAuthors() { return &m_instagramRows; }
    bool followingMode() const { return m_follow != nullptr; }
    int followRevision() const { return m_followRevision; }

    // After the first frame: a non-blank initial text is searched on YouTube.
    Q_INVOKABLE void begin();
    // Every change of the field's text.
    Q_INVOKABLE void textEdited(const QString& text);
    // Enter, the search button and the retry buttons of a failed first page.
    Q_INVOKABLE void search();
    // A suggestion, a recent term or a topic chip: it becomes the field's text and is searched.
    Q_INVOKABLE void chooseTerm(const QString& term);
    Q_INVOKABLE void selectPlatform(int platform);
    Q_INVOKABLE void removeRecent(const QString& term);
    Q_INVOKABLE void clearRecents();
    // The YouTube or TikTok list came within reach of its end.
    Q_INVOKABLE void nearEnd();
    Q_INVOKABLE void tiktokNearEnd();
    Q_INVOKABLE void retryMore();
    Q_INVOKABLE void retryTikTokMore();
    Q_INVOKABLE void pickResult(int row);
    // A control of a row's download: "play", "retry", "folder", "copy" or "delete".
    Q_INVOKABLE void downloadAction(int row, const QString& action, QObject* view);
    Q_INVOKABLE void pickTikTok(int row);
    Q_INVOKABLE void pickInstagram(int row);
    // The follow button of one row of a platform's list: "key", "followed",
    // "running" and "label" (the translation key of a disabled button, or empty).
    Q_INVOKABLE QVariantMap followButton(int platform, int row) const;
    Q_INVOKABLE void follow(int platform, int row);

Q_SIGNALS:
    void changed();
    // The field takes this text (a chosen term).
    void fieldTextSet(const QString& text);

private:
    void refresh();
    std::optional<FollowTarget> targetAt(int platform, int row, bool* followed) const;
    void endSearches();

    QString m_initial;
    Deps m_deps;
    int m_platform = youtube;
    QString m_field;
    YouTubeResultListModel m_results;
    CreatorListModel m_tiktokRows;
    CreatorListModel m_instagramRows;
    std::unique_ptr<FollowRunner> m_follow;
    int m_followRevision = 0;
};

} // namespace korvel
