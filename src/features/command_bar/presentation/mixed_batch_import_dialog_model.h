#pragma once

#include "features/command_bar/presentation/dialog_host.h"
#include "features/command_bar/presentation/mixed_batch_row.h"
#include "features/library/domain/library_destination_choice.h"
#include "features/executions/domain/batch_draft.h"
#include "features/command_bar/presentation/mixed_batch_source_picker.h"
#include "features/url_intake/domain/mixed_batch_submission.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

class BatchDraftSessionController;
class BatchImportDraft;
class MixedBatchDestinations;
class MixedBatchDraftSource;
class MixedBatchLibrary;
class MixedBatchPresetEditor;
class MixedBatchQuestions;
class MixedBatchStart;
class StartNotices;

// The mixed batch import: pasted links and sources become one draft whose
// entries are analysed, picked from, organised and started together. The
// draft lives in its session controller; this model drives it and keeps
// what the dialog shows. Every step that resumes after a wait goes on only
// while the dialog and its draft are the ones it started with.
class MixedBatchImportDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through showMixedBatchImportDialog")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString inputMessage READ inputMessage NOTIFY changed)
    Q_PROPERTY(bool initialising READ initialising NOTIFY changed)
    Q_PROPERTY(bool bootstrapFailed READ bootstrapFailed NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool starting READ starting NOTIFY changed)
    Q_PROPERTY(QList<korvel::MixedBatchRow> rows READ rows NOTIFY changed)
    Q_PROPERTY(QString footerSummary READ footerSummary NOTIFY changed)
    Q_PROPERTY(bool startEnabled READ startEnabled NOTIFY changed)
    Q_PROPERTY(QString startTooltip READ startTooltip NOTIFY changed)
    Q_PROPERTY(QString optionsSummary READ optionsSummary NOTIFY changed)
    Q_PROPERTY(QString destinationLabel READ destinationLabel NOTIFY changed)
    Q_PROPERTY(bool computerFolderSet READ computerFolderSet NOTIFY changed)
    Q_PROPERTY(bool questionOpen READ questionOpen NOTIFY changed)
public:
    using PickerAccept = MixedBatchSourcePicker::Accept;

    struct Ports {
        std::shared_ptr<MixedBatchDraftSource> drafts;
        // The Library Root, or the folder of the default download collection.
        std::shared_ptr<MixedBatchLibrary> library;
        std::shared_ptr<MixedBatchStart> start;
        // Every edit of the link field.
        std::shared_ptr<BatchImportDraft> text;
        // The error toasts.
        std::shared_ptr<StartNotices> notices;
        std::shared_ptr<MixedBatchQuestions> questions;
        std::shared_ptr<MixedBatchDestinations> destinations;
        // Opened by Edit and Choose media.
        std::shared_ptr<MixedBatchSourcePicker> picker;
        std::shared_ptr<MixedBatchPresetEditor> presetEditor;
        // The remembered TikTok profile.
        TikTokDownloadOptions tiktokProfile;
        QString appName;
    };

    // Throws std::invalid_argument naming a port `ports` leaves unset.
    MixedBatchImportDialogModel(Ports ports, QString initialText, FormatPresetExtended preset,
                                QObject* parent = nullptr);
    ~MixedBatchImportDialogModel() override;

    // Builds the draft and adds the initial links; run once the dialog shows.
    void begin();

    QString text() const { return m_text; }
    void setText(const QString& text);
    QString inputMessage() const { return m_inputMessage; }
    bool initialising() const { return !m_draft && !m_bootstrapFailure; }
    bool bootstrapFailed() const { return static_cast<bool>(m_bootstrapFailure); }
    bool busy() const { return m_busy; }
    bool starting() const { return m_starting; }
    bool closing() const { return m_closing; }
    QList<MixedBatchRow> rows() const;
    QString footerSummary() const;
    bool startEnabled() const;
    QString startTooltip() const;
    QString optionsSummary() const;
    QString destinationLabel() const;
    bool computerFolderSet() const { return m_computerFolder.has_value(); }
    // A picker, editor or question of this dialog is showing above it.
    bool questionOpen() const { return m_openQuestions > 0; }

    const std::optional<BatchDraftSessionSnapshot>& snapshot() const { return m_snapshot; }
    const FormatPresetExtended& preset() const { return m_preset; }
    const std::optional<QString>& computerFolder() const { return m_computerFolder; }
    std::shared_ptr<BatchDraftSessionController> draft() const { return m_draft; }
    std::optional<SourceBrowseDownloadSubmission> pickerSubmission(const QString& entryId) const;
    // The dialog is open, the controller is its current one and its draft is open.
    bool sessionStillCurrent(const std::shared_ptr<BatchDraftSessionController>& controller) const;

    Q_INVOKABLE void addLinks();
    Q_INVOKABLE void retryInitialize();
    Q_INVOKABLE void retry(const QString& entryId);
    Q_INVOKABLE void remove(const QString& entryId);
    Q_INVOKABLE void startBatch();
    // The close button, Cancel, Escape and a press outside.
    Q_INVOKABLE void requestClose();
    Q_INVOKABLE void openSource(const QString& entryId);
    Q_INVOKABLE void toggleOrganization(const QString& entryId, bool value, bool isFolder);
    Q_INVOKABLE void editOrganizationName(const QString& entryId, bool isFolder);
    Q_INVOKABLE void chooseDestination();
    Q_INVOKABLE void editOptions();
    Q_INVOKABLE void editAdvancedOptions();
    // The default destination's label changed elsewhere.
    Q_INVOKABLE void refreshDestination() { Q_EMIT changed(); }

    // The Start coroutine, for callers that wait for it.
    QCoro::Task<> runStart();
    QCoro::Task<> runRequestClose();
    QCoro::Task<bool> acceptPickerSubmission(QString entryId, SourceBrowseDownloadSubmission submission);
    QCoro::Task<> runChooseDestination();

Q_SIGNALS:
    void changed();
    void textChanged();

private:
    QCoro::Task<> initialize();
    QCoro::Task<> addLinksFrom(QString text);
    QCoro::Task<> runRetry(QString entryId);
    QCoro::Task<> runOpenSource(QString entryId);
    QCoro::Task<> runEditName(QString entryId, bool isFolder);
    QCoro::Task<> applyOrganization(QString entryId, SourceBrowseDownloadSubmission submission);
    QCoro::Task<> disableLibraryFolderOrganization();
    QCoro::Task<> syncResolvedSourceDestinations();
    QCoro::Task<> runEditPreset(bool advanced);
    QCoro::Task<QString> destinationPath();
    QCoro::Task<bool> confirmSkippedEntries(BatchDraftSessionSnapshot snapshot);
    void finishClose();
    void storeSnapshot(BatchDraftSessionSnapshot snapshot);
    void storeSubmission(const QString& entryId, const SourceBrowseDownloadSubmission& submission);
    std::optional<BatchDraftEntry> entryById(const QString& entryId) const;
    QString tr(const QString& key, const QVariantMap& args = {}) const;
    void showError(const QString& key) const;

    Ports m_ports;
    QString m_initialText;
    QString m_text;
    QList<std::pair<QString, SourceBrowseDownloadSubmission>> m_pickerSubmissions;
    std::shared_ptr<BatchDraftSessionController> m_draft;
    std::optional<BatchDraftSessionSnapshot> m_snapshot;
    FormatPresetExtended m_preset;
    std::optional<QString> m_computerFolder;
    QString m_inputMessage;
    std::exception_ptr m_bootstrapFailure;
    bool m_busy = false;
    bool m_starting = false;
    bool m_closing = false;
    bool m_closeConfirmation = false;
    int m_openQuestions = 0;
    friend class MixedBatchQuestionScope;
};

// The text of a mixed batch key; a plural key takes its form from "count".
QString mixedBatchText(const QString& key, const QVariantMap& args = {});

// Shows the mixed batch import over the window of `context` until it closes.
QCoro::Task<> showMixedBatchImportDialog(QPointer<QObject> context, MixedBatchImportDialogModel::Ports ports,
                                         QString initialText, FormatPresetExtended preset, double textScale = 1);

} // namespace korvel
