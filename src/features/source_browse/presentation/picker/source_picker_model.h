#pragma once

#include "features/command_bar/presentation/dialog_host.h"
#include "features/source_browse/domain/session/source_browse_navigation_stack.h"
#include "features/source_browse/presentation/picker/source_picker_cookies.h"
#include "features/source_browse/presentation/picker/source_picker_dialogs.h"
#include "features/source_browse/presentation/picker/source_picker_presets.h"
#include "features/source_browse/presentation/picker/source_picker_probes.h"
#include "features/source_browse/presentation/picker/source_picker_rules.h"
#include "features/source_browse/presentation/picker/source_picker_values.h"
#include "features/source_browse/domain/source_browse_submission.h"

#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class SiteLogin;

// The source picker: browses a channel with its tabs, a playlist, a search
// or a creator page by page, opens playlist and channel rows as child
// sources and comes back, keeps the selection across pages, tabs and
// children, offers the download options and hands one submission to its
// opener. Every asynchronous step runs single-flight and checks afterwards
// that the picker is still open.
class SourcePickerModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through showSourcePicker")
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool child READ isChild NOTIFY changed)
    Q_PROPERTY(QString backTip READ backTip CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(bool recovering READ recovering NOTIFY changed)
    Q_PROPERTY(korvel::SourcePickerFailure failure READ failure NOTIFY changed)
    Q_PROPERTY(korvel::SourcePickerRecovery recovery READ recovery NOTIFY changed)
    Q_PROPERTY(korvel::SourcePickerHeader header READ header NOTIFY changed)
    Q_PROPERTY(korvel::SourcePickerOptions options READ options NOTIFY changed)
    Q_PROPERTY(QList<korvel::SourcePickerTab> tabs READ tabs NOTIFY changed)
    Q_PROPERTY(korvel::SourcePickerSummary summary READ summary NOTIFY changed)
    Q_PROPERTY(bool reviewing READ reviewing NOTIFY changed)
    Q_PROPERTY(korvel::SourcePickerTable table READ table NOTIFY changed)
    Q_PROPERTY(QList<korvel::SourcePickerRow> rows READ rows NOTIFY changed)
    Q_PROPERTY(QList<korvel::SourcePickerReviewRow> reviewRows READ reviewRows NOTIFY changed)
    Q_PROPERTY(korvel::SourcePickerPageFailure pageFailure READ pageFailure NOTIFY changed)
    Q_PROPERTY(korvel::SourcePickerFooter footer READ footer NOTIFY changed)

public:
    using View = SourcePickerDialogs::View;
    using Submit = std::function<QCoro::Task<bool>(SourceBrowseDownloadSubmission)>;

    // What the picker works through; each one is required.
    struct Ports {
        std::shared_ptr<SourcePickerProbes> probes;
        std::shared_ptr<SourcePickerPresets> presets;
        std::shared_ptr<SourcePickerCookies> cookies;
        std::shared_ptr<SourcePickerDialogs> dialogs;
        // The site sign-in the picker offers when Instagram asks for one.
        std::shared_ptr<SiteLogin> signIn;
        std::shared_ptr<const SourcePickerText> text;
    };

    struct Opening {
        QString input;
        SourcePickerSurface surface = SourcePickerSurface::search;
        SourcePickerMode mode = SourcePickerMode::download;
        std::optional<SourceBrowseDownloadSubmission> initialSubmission;
        std::optional<SourceBrowseResult> initialResult;
        std::optional<TikTokDownloadOptions> initialTikTokOptions;
    };

    // `submit` takes this opening's pick and answers true when it was
    // accepted and the picker closes; it is required too.
    SourcePickerModel(Opening opening, Ports ports, Submit submit);
    ~SourcePickerModel() override;

    const FormatPresetExtended& preset() const { return m_preset; }
    const TikTokDownloadOptions& tiktokOptions() const { return m_tiktokOptions; }
    bool createFolder() const { return m_createFolder; }
    bool createPlayerPlaylist() const { return m_createPlayerPlaylist; }
    bool selectionChanged() const { return m_selectionChanged; }
    bool optionsChanged() const { return m_optionsChanged; }
    int depth() const;
    SourceExplicitSelection combinedSelection() const;
    std::shared_ptr<SourceBrowseSessionController> currentSession() const;

    QString view() const;
    QString title() const;
    bool isChild() const { return depth() >= 2; }
    QString backTip() const;
    bool busy() const;
    bool submitting() const { return m_submitting; }
    bool recovering() const { return m_recovering; }
    SourcePickerFailure failure() const;
    SourcePickerRecovery recovery() const;
    SourcePickerHeader header() const;
    SourcePickerOptions options() const;
    QList<SourcePickerTab> tabs() const;
    SourcePickerSummary summary() const;
    bool reviewing() const { return m_reviewing; }
    SourcePickerTable table() const;
    QList<SourcePickerRow> rows() const;
    QList<SourcePickerReviewRow> reviewRows() const;
    SourcePickerPageFailure pageFailure() const;
    SourcePickerFooter footer() const;

    // The first open, once the picker shows.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void back();
    Q_INVOKABLE void activateRow(int index);
    Q_INVOKABLE void setRowSelected(int index, bool selected);
    Q_INVOKABLE void openRow(int index);
    Q_INVOKABLE void downloadRow(int index);
    Q_INVOKABLE void togglePage();
    Q_INVOKABLE void clearAll();
    Q_INVOKABLE void undoClear();
    Q_INVOKABLE void removeReviewed(int index);
    Q_INVOKABLE void toggleReview();
    Q_INVOKABLE void switchTab(const QString& scope);
    Q_INVOKABLE void previousPage();
    Q_INVOKABLE void nextPage();
    Q_INVOKABLE void primary();
    // The list's offset, kept for the page shown.
    Q_INVOKABLE void setScrollOffset(double offset) { m_scrollOffset = offset; }
    Q_INVOKABLE void requestClose(QObject* view);
    Q_INVOKABLE void choosePreset(int index);
    Q_INVOKABLE void setCreateFolder(bool value);
    Q_INVOKABLE void setCreatePlayerPlaylist(bool value);
    Q_INVOKABLE void setFolderName(const QString& name);
    Q_INVOKABLE void setPlayerPlaylistName(const QString& name);
    Q_INVOKABLE void setTikTokOutput(const QString& key, bool value);
    Q_INVOKABLE void showAdvancedOptions(QObject* view);
    Q_INVOKABLE void retryAuthentication();
    Q_INVOKABLE void selectBrowserAndRetry(const QString& browser);
    Q_INVOKABLE void signInAndRetry();

    QCoro::Task<> openTask();
    QCoro::Task<> retryTask();
    QCoro::Task<> openChildTask(SourceBrowseEntry row);
    QCoro::Task<> switchScopeTask(SourceInputScope scope);
    QCoro::Task<> loadPageTask(int pageNumber);
    QCoro::Task<> submitTask(SourceExplicitSelection selection);
    QCoro::Task<> requestCloseTask(View view);
    QCoro::Task<> showAdvancedOptionsTask(View view);
    QCoro::Task<> recoverTask(std::function<QCoro::Task<>()> before);
    QCoro::Task<> signInAndRetryTask();

Q_SIGNALS:
    void changed();
    // The list jumps to the offset remembered for the page now shown.
    void scrollRestored(double offset);

private:
    // Builds the navigation once the adapters are ready and opens the first
    // page; none when the picker finished meanwhile.
    QCoro::Task<std::optional<SourceBrowseNavigationSnapshot>> openNavigation();
    const SourceBrowseSessionSnapshot* session() const;
    std::optional<SourceBrowseResult> currentResult() const;
    std::optional<SourceBrowseEntry> rowAt(int index) const;
    bool isChannelRoot() const;
    bool isAuthorRoot() const;
    bool isMixedMediaAuthorRoot() const;
    bool isTikTokAuthorRoot() const;
    bool isProfileRoot() const;
    bool isChannelStreams() const;
    bool tabsShown() const;
    bool navigationBusy() const { return m_openingChild || m_switchingScope || m_loadingPage; }
    bool canRemoveSavedChildSelection() const;
    bool retainedPageFailure() const;
    VideoPlatform authorPlatform() const;
    QString failureTitle(const std::exception_ptr& error, bool unsupported) const;
    QString failureMessage(const std::exception_ptr& error, bool unsupported) const;
    QString optionsKey(const QString& what) const;
    SourcePickerRow rowOf(const SourceBrowseEntry& entry) const;

    void applySnapshot(const SourceBrowseNavigationSnapshot& snapshot);
    // After a step of `stack` (a retry, a page, a scope): shows where it led unless the
    // picker has moved on to another stack or finished, then rethrows its failure.
    void showStepOf(const std::shared_ptr<SourceBrowseNavigationStack>& stack, const std::exception_ptr& failure);
    void rememberScroll();
    void selectionTouched();
    void optionsTouched();
    void replaceNavigation();
    void leaveChild(bool save);
    void closeNow();
    void update() { Q_EMIT changed(); }

    Opening m_opening;
    Ports m_ports;
    Submit m_submit;
    QList<QPair<QString, SourceExplicitSelection>> m_savedChildSelections;
    std::shared_ptr<SourceBrowseNavigationStack> m_navigation;
    std::optional<SourceBrowseNavigationSnapshot> m_snapshot;
    SourceExplicitSelection m_rootSelection;
    std::optional<SourceBrowseEntry> m_activeChild;
    std::optional<SourceExplicitSelection> m_clearedRootSelection;
    std::optional<QList<QPair<QString, SourceExplicitSelection>>> m_clearedChildSelections;
    FormatPresetExtended m_preset;
    TikTokDownloadOptions m_tiktokOptions;
    QString m_folderName;
    QString m_playerPlaylistName;
    bool m_createFolder = true;
    bool m_createPlayerPlaylist = true;
    bool m_reviewing = false;
    bool m_submitting = false;
    bool m_optionsChanged = false;
    bool m_selectionChanged = false;
    bool m_openingChild = false;
    bool m_switchingScope = false;
    bool m_loadingPage = false;
    bool m_recovering = false;
    bool m_closing = false;
    bool m_confirmingClose = false;
    bool m_begun = false;
    std::exception_ptr m_openError;
    std::optional<SourceBrowseResult> m_rootResult;
    double m_scrollOffset = 0.0;
};

// Shows the picker over the window of `view` until it closes.
QCoro::Task<> showSourcePicker(QPointer<QObject> view, DialogModelPtr<SourcePickerModel> model);

} // namespace korvel
