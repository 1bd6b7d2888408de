#pragma once

#include "features/command_bar/presentation/dialog_host.h"
#include "features/playlists/domain/playlist_sheet_open_count.h"
#include "features/playlists/domain/playlist_sheet_rules.h"
#include "features/playlists/presentation/playlist_sheet_choices.h"
#include "features/playlists/presentation/playlist_sheet_values.h"

#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class PlaylistSheetOrganization;
class PlaylistSheetSubmission;
class SiteLogin;
class YouTubePlaylistNotifier;

// The YouTube playlist sheet: a playlist, a mix or a video inside a
// playlist, shown as a loading view, a URL search, the quick choice of the
// link's own video, or the table of the playlist with its pages, per-video
// presets and the two hand-overs. It counts itself as an open sheet for its
// whole life and, when it goes, drops whatever its listing still loads.
class PlaylistSheetModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through showPlaylistSheet")
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(QString urlText READ urlText NOTIFY changed)
    Q_PROPERTY(int focusRequest READ focusRequest NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool authenticationFailure READ authenticationFailure NOTIFY changed)
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY changed)
    Q_PROPERTY(korvel::PlaylistSheetHero hero READ hero NOTIFY changed)
    Q_PROPERTY(QList<korvel::PlaylistSheetLayer> stack READ stack NOTIFY changed)
    Q_PROPERTY(QString showPlaylistLabel READ showPlaylistLabel NOTIFY changed)
    Q_PROPERTY(QString presetLabel READ presetLabel NOTIFY changed)
    Q_PROPERTY(QString presetMenuLine READ presetMenuLine NOTIFY changed)
    Q_PROPERTY(QString folderLabel READ folderLabel NOTIFY changed)
    Q_PROPERTY(QString folderPath READ folderPath NOTIFY changed)
    Q_PROPERTY(korvel::PlaylistSheetHeader header READ header NOTIFY changed)
    Q_PROPERTY(QList<korvel::PlaylistSheetRow> rows READ rows NOTIFY changed)
    Q_PROPERTY(korvel::PlaylistSheetRow pinned READ pinned NOTIFY changed)
    Q_PROPERTY(bool mix READ mix NOTIFY changed)
    Q_PROPERTY(int pageSelection READ pageSelection NOTIFY changed)
    Q_PROPERTY(bool pageSelectable READ pageSelectable NOTIFY changed)
    Q_PROPERTY(QString pageSelectionTip READ pageSelectionTip NOTIFY changed)
    Q_PROPERTY(QString titleColumn READ titleColumn NOTIFY changed)
    Q_PROPERTY(korvel::PlaylistSheetPagination pagination READ pagination NOTIFY changed)
    Q_PROPERTY(korvel::PlaylistSheetLoadMore loadMore READ loadMore NOTIFY changed)
    Q_PROPERTY(korvel::PlaylistSheetDownloadBar downloadBar READ downloadBar NOTIFY changed)
    Q_PROPERTY(bool createFolder READ createFolder WRITE setCreateFolder NOTIFY changed)
    Q_PROPERTY(bool createPlayerPlaylist READ createPlayerPlaylist WRITE setCreatePlayerPlaylist NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(QString createPlayerPlaylistLabel READ createPlayerPlaylistLabel CONSTANT)

public:
    using View = QPointer<QObject>;
    using Translate = PlaylistSheetRules::Translate;
    using PresetPick = std::function<QCoro::Task<std::optional<FormatPresetExtended>>(
        View view, QString downloadPath, FormatPresetExtended preset)>;

    struct Deps {
        std::shared_ptr<YouTubePlaylistNotifier> notifier;
        std::shared_ptr<PlaylistSheetOpenCount> openSheets;
        // The active preset's configuration as the sheet opens.
        FormatPresetExtended defaultPreset;
        // The download folder and the folder and defaults dialogs. Required.
        std::shared_ptr<PlaylistSheetChoices> choices;
        // Takes the chosen execution. Required.
        std::shared_ptr<PlaylistSheetSubmission> submission;
        // The preset picker; the sheet's own dialog when empty.
        PresetPick pickPreset;
        // The sign-in the sheet offers at YouTube's sign-in wall. Required.
        std::shared_ptr<SiteLogin> signIn;
        // Asks where a start that makes neither folder nor player playlist
        // files its downloads; none where the brand has no library.
        std::shared_ptr<PlaylistSheetOrganization> organization;
        Translate tr;
    };

    PlaylistSheetModel(QString initialUrl, bool deferPlaylistPrimaryAnalysis, Deps deps);
    ~PlaylistSheetModel() override;

    // The one video the user chose to download alone, once the sheet closed on it.
    const std::optional<PlaylistSingleVideoChoice>& singleVideo() const { return m_singleVideo; }
    PlaylistSheetRules::SheetMode sheetMode() const;
    const FormatPresetExtended& defaultPreset() const { return m_presets.defaultPreset; }
    const PlaylistSheetRules::SheetPresets& presets() const { return m_presets; }
    int sheetPageIndex() const { return m_pageIndex; }
    bool showPlaylist() const { return m_showPlaylist; }

    QString mode() const;
    QString urlText() const { return m_urlText; }
    int focusRequest() const { return m_focusRequest; }
    bool loading() const;
    bool loadingMore() const;
    bool failed() const;
    bool authenticationFailure() const;
    bool signingIn() const { return m_signingIn; }
    PlaylistSheetHero hero() const;
    QList<PlaylistSheetLayer> stack() const;
    QString showPlaylistLabel() const;
    QString presetLabel() const;
    QString presetMenuLine() const;
    QString folderLabel() const;
    QString folderPath() const;
    PlaylistSheetHeader header() const;
    QList<PlaylistSheetRow> rows() const;
    PlaylistSheetRow pinned() const;
    bool mix() const;
    int pageSelection() const;
    bool pageSelectable() const;
    QString pageSelectionTip() const;
    QString titleColumn() const;
    PlaylistSheetPagination pagination() const;
    PlaylistSheetLoadMore loadMore() const;
    PlaylistSheetDownloadBar downloadBar() const;
    bool createFolder() const { return m_options.createFolder; }
    bool createPlayerPlaylist() const { return m_options.createPlayerPlaylist; }
    bool submitting() const { return m_downloadingSelected || m_downloadingAll; }
    QString createPlayerPlaylistLabel() const;
    void setCreateFolder(bool value);
    void setCreatePlayerPlaylist(bool value);

    // The first load, once the sheet shows.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void setUrlText(const QString& text);
    Q_INVOKABLE void submitUrl();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void signInAndRetry();
    Q_INVOKABLE void openPlaylistMode();
    Q_INVOKABLE void downloadPrimaryVideo();
    Q_INVOKABLE void toggleVideo(const QString& videoId);
    Q_INVOKABLE void togglePageSelection();
    Q_INVOKABLE void goToPage(int pageIndex);
    Q_INVOKABLE void previousPage() { goToPage(currentPageIndex() - 1); }
    Q_INVOKABLE void nextPage() { goToPage(currentPageIndex() + 1); }
    Q_INVOKABLE void loadMoreMix();
    Q_INVOKABLE void downloadSelected();
    Q_INVOKABLE void downloadAll();
    Q_INVOKABLE void chooseFolder();
    Q_INVOKABLE void showAdvancedOptions(QObject* view);
    Q_INVOKABLE void chooseDefaultPreset(QObject* view);
    Q_INVOKABLE void chooseVideoPreset(const QString& videoId, QObject* view);

    QCoro::Task<> signInAndRetryTask(QString url);
    QCoro::Task<> goToPageTask(int pageIndex);
    QCoro::Task<> loadMoreMixTask();
    QCoro::Task<> downloadVideosTask(QList<PlaylistVideo> videos);
    QCoro::Task<> downloadAllTask();
    // Hands the whole listing over: every selectable video of a mix, else the playlist itself.
    QCoro::Task<> submitAll();
    // Hands the execution over once asked where its downloads go, when the
    // brand asks; false when the user cancelled or it was refused.
    QCoro::Task<bool> submitOrganized(PlaylistExecutionSubmission submission, QStringList videoUrls);
    QCoro::Task<> chooseFolderTask();
    QCoro::Task<> showAdvancedOptionsTask(View view);
    QCoro::Task<> chooseDefaultPresetTask(View view);
    QCoro::Task<> chooseVideoPresetTask(QString videoId, View view);

Q_SIGNALS:
    void changed();
    // The table goes back to its top.
    void scrollToTop();
    // A failure the sheet reports in a toast.
    void toastRequested(const QString& text);

private:
    const YouTubePlaylistState& listing() const;
    int currentPageIndex() const;
    QList<PlaylistVideo> currentPageVideos() const;
    std::optional<PlaylistVideo> videoById(const QString& id) const;
    PlaylistSheetRow rowOf(const PlaylistVideo& video, int position) const;
    QString text(const QString& key, const QVariantMap& arguments = {}) const;
    void reloadSource(const QString& url);
    void update() { Q_EMIT changed(); }
    PresetPick presetPicker() const;

    Deps m_deps;
    PlaylistSheetOpenCount::Lease m_openLease;
    QString m_initialUrl;
    bool m_defer = false;
    QString m_urlText;
    int m_focusRequest = 0;
    PlaylistSheetRules::SheetPresets m_presets;
    PlaylistSheetRules::SheetOptions m_options;
    bool m_showPlaylist = false;
    bool m_initialLoadStarted = false;
    bool m_downloadingAll = false;
    bool m_downloadingSelected = false;
    bool m_signingIn = false;
    int m_pageIndex = 0;
    std::optional<PlaylistSingleVideoChoice> m_singleVideo;
};

// Shows the sheet over the window of `view` until it closes; the one video
// its user chose to download alone, if any.
QCoro::Task<std::optional<PlaylistSingleVideoChoice>> showPlaylistSheet(QPointer<QObject> view,
                                                                        DialogModelPtr<PlaylistSheetModel> model);

} // namespace korvel
