/*
 * Presents one QuickDownloadSheetState to QML as read-only properties and takes the user's choices
 * back through invokable methods. Properties that can change share a single signal, while those
 * marked CONSTANT are fixed when the sheet opens. Construction is followed by start(), which does
 * the asynchronous part, and the download button stays disabled until a destination is ready. The
 * outcome is an optional configuration that is read after the dialog ends.
 */
#pragma once

#include "features/command_bar/presentation/dialog_host.h"
#include "features/download_model/domain/entities/download_config.h"
#include "features/option_sheets/domain/quick_download_sheet_state.h"
#include "features/option_sheets/presentation/config_preferences_panel_model.h"
#include "features/option_sheets/presentation/quick_download_sheet_ports.h"
#include "features/option_sheets/presentation/quick_download_values.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// The quick download sheet: what to download from one extracted page (or
// for the rest of a batch), and whether the choice becomes the default. It
// ends with the download's configuration, or with nothing when dismissed.
class QuickDownloadSheetModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through runQuickDownloadSheet")
    Q_PROPERTY(QString mediaTitle READ mediaTitle CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(QString thumbnail READ thumbnail CONSTANT)
    Q_PROPERTY(QString platformName READ platformName CONSTANT)
    Q_PROPERTY(QString tab READ tab NOTIFY changed)
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(bool showModeToggle READ showModeToggle NOTIFY changed)
    Q_PROPERTY(QString batchText READ batchText CONSTANT)
    Q_PROPERTY(QString subtitleNotice READ subtitleNotice NOTIFY changed)
    // A QuickQualityRowValues each.
    Q_PROPERTY(QList<korvel::QuickQualityRowValues> qualityRows READ qualityRows NOTIFY changed)
    Q_PROPERTY(QString formatLabel READ formatLabel NOTIFY changed)
    Q_PROPERTY(QString formatValue READ formatValue NOTIFY changed)
    // A QuickFormatMenuItem each; one with divider set between groups.
    Q_PROPERTY(QList<korvel::QuickFormatMenuItem> formatMenu READ formatMenu NOTIFY changed)
    Q_PROPERTY(QString deviceNotice READ deviceNotice NOTIFY changed)
    Q_PROPERTY(QString deviceButton READ deviceButton NOTIFY changed)
    Q_PROPERTY(QString saveFolderText READ saveFolderText NOTIFY changed)
    Q_PROPERTY(bool saveFolderFailed READ saveFolderFailed NOTIFY changed)
    Q_PROPERTY(QString spaceText READ spaceText NOTIFY changed)
    Q_PROPERTY(bool spaceShort READ spaceShort NOTIFY changed)
    Q_PROPERTY(bool showRemember READ showRemember NOTIFY changed)
    Q_PROPERTY(bool rememberChoice READ rememberChoice NOTIFY changed)
    Q_PROPERTY(bool canDownload READ canDownload NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(bool rightToLeft READ rightToLeft CONSTANT)
    Q_PROPERTY(korvel::ConfigPreferencesPanelModel* panel READ panel CONSTANT)

public:
    using Text = ConfigPreferencesPanelModel::Text;
    // What the sheet opens with.
    struct Deps {
        QuickDownloadSheetContext context;
        // Has to be set, as text() calls it without a check.
        Text tr;
        // Taken once for the sheet: the property built on it is CONSTANT, so QML does not follow a
        // layout change while the sheet is open.
        bool rightToLeft = false;
        QString displayLanguage;
        bool ffmpegAvailable = true;
    };
    // What the sheet works through; each is required.
    struct Ports {
        std::shared_ptr<QuickDownloadFolders> folders;
        std::shared_ptr<QuickDownloadToasts> toasts;
        std::shared_ptr<QuickDownloadPresetMemory> presets;
        std::shared_ptr<QuickDownloadDevicePlayback> device;
        std::shared_ptr<QuickDownloadLibraryDestination> library;
    };

    // Throws std::invalid_argument naming a port left unset.
    QuickDownloadSheetModel(QuickDownloadOpening opening, Deps deps, Ports ports, QObject* parent = nullptr);

    // The asynchronous start: device playback, then the destination or the free space.
    QCoro::Task<> start();
    // Refers to the model's own member, so copy it before the model is destroyed.
    const std::optional<DownloadConfig>& result() const { return m_result; }
    const QuickDownloadSheetState& state() const { return m_state; }

    // The title, link, thumbnail and platform name are CONSTANT properties without a change
    // signal, so the opening data behind them has to stay as it was at construction.
    QString mediaTitle() const;
    QString url() const;
    // A page without a thumbnail gives an empty string.
    QString thumbnail() const { return m_state.opening.info.thumbnail.value_or(QString()); }
    QString platformName() const;
    QString tab() const;
    QString mode() const;
    // Needs a video to choose against, and hides while just subtitles are being downloaded.
    bool showModeToggle() const { return m_state.hasVideo && !m_state.subtitleOnly(); }
    QString batchText() const;
    QString subtitleNotice() const;
    QList<QuickQualityRowValues> qualityRows() const;
    QString formatLabel() const;
    QString formatValue() const;
    QList<QuickFormatMenuItem> formatMenu() const;
    QString deviceNotice() const;
    QString deviceButton() const;
    QString saveFolderText() const;
    // A ready destination outweighs an earlier failure: with both flags set this is false, so the
    // failure flag need not be reset for the notice to go.
    bool saveFolderFailed() const { return m_state.destinationLoadFailed && !m_state.destinationReady; }
    QString spaceText() const;
    bool spaceShort() const;
    // Offered for a single item: a remaining count of 0 or 1 shows it, 3 hides it, and so does a
    // subtitle-only download.
    bool showRemember() const { return !m_state.subtitleOnly() && m_state.opening.remainingCount <= 1; }
    bool rememberChoice() const { return m_state.rememberChoice; }
    // Turns false as soon as submitting is set, which keeps the button from starting the same
    // download again while the first is being handled.
    bool canDownload() const { return m_state.destinationReady && !m_state.submitting; }
    bool submitting() const { return m_state.submitting; }
    bool rightToLeft() const { return m_deps.rightToLeft; }
    // The property is CONSTANT, so QML may keep the first pointer it reads; the panel must not be
    // exchanged during the sheet's life.
    ConfigPreferencesPanelModel* panel() const { return m_panel; }

    Q_INVOKABLE void selectTab(const QString& tab);
    Q_INVOKABLE void selectMode(const QString& mode);
    Q_INVOKABLE void selectRow(int index);
    Q_INVOKABLE void selectFormat(const QString& value);
    Q_INVOKABLE void toggleDeviceH264();
    Q_INVOKABLE void toggleRemember();
    Q_INVOKABLE void pickSaveFolder();
    Q_INVOKABLE void download();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    // Has to follow every change of m_state that a property shows, or QML keeps the old value. One
    // emission makes the bindings of all the non-constant properties read again.
    void changed();

private:
    Deps m_deps;
    Ports m_ports;
    // The single source for the inline getters above; they compute from it at each read and cache
    // nothing.
    QuickDownloadSheetState m_state;
    ConfigPreferencesPanelModel* m_panel = nullptr;
    // Empty means dismissed, so it must be filled only when a download was confirmed.
    std::optional<DownloadConfig> m_result;

    QString text(const QString& key, const QVariantMap& arguments = {}) const { return m_deps.tr(key, arguments); }
    // A size or a path as shown: isolated left to right in a right-to-left layout.
    QString leftToRightText(const QString& text) const;
    // Takes 64 bits because sizes go past what an int holds: 3 GiB is 3221225472 bytes, above the
    // int limit of 2147483647.
    QString sizeText(qint64 bytes) const;
    ConfigPreferencesPanelInputs panelInputs() const;
    // The change arrives as a callable, so this method decides when it runs relative to its own
    // steps.
    void applySelectionChange(const std::function<void()>& change);
    void setSubtitleOnly(bool on);
    void onPreferencesChanged(const PreferencesOverrides& overrides);
    // A QCoro task runs at the call up to its first real wait, then returns to the caller. State
    // set after that wait is not there yet when the call returns, so a step that depends on it has
    // to await the task.
    QCoro::Task<> refreshFreeSpace();
    QCoro::Task<> refreshDevicePlayback();
    QCoro::Task<> loadSharedDestination();
    QCoro::Task<> pickFolderAndProbe();
    QCoro::Task<> submit();
};

// Shows the sheet over the window of `view` and waits for its answer.
QCoro::Task<std::optional<DownloadConfig>> runQuickDownloadSheet(QPointer<QObject> view,
                                                                 QuickDownloadOpening opening,
                                                                 QuickDownloadSheetModel::Deps deps,
                                                                 QuickDownloadSheetModel::Ports ports);

} // namespace korvel
