#pragma once

#include "features/command_bar/domain/command_bar_rules.h"
#include "features/executions/domain/batch_draft.h"

#include <QStringList>
#include <optional>

namespace korvel {

// The rules of the mixed batch import dialog: what its rows, status lines
// and footer say, what Start leaves behind, and how a source's picker
// choice becomes its organisation request.
namespace MixedBatchRules {

// Entries that will not start, counted by why not.
struct LeftBehind {
    int failed = 0;
    int analysing = 0;
    int cannotDownload = 0;
    int needsSelection = 0;
    bool operator==(const LeftBehind&) const = default;
};

// A media entry with a media id, or a source with a picked item.
bool willStart(const BatchDraftEntry& acceptanceForm);
LeftBehind leftBehindFor(const std::optional<BatchDraftSessionSnapshot>& snapshot);
QString footerSummaryFor(const LeftBehind& left, int duplicates, int ready, const Translate& tr);
// The key of why Start is disabled, none while it is not.
std::optional<QString> startBlockedReasonFor(bool starting, bool canAccept, int entryCount, bool hasSnapshot,
                                             bool busy);
// The raw inputs of the entries that will not start, in draft order.
QStringList skippedInputs(const BatchDraftSessionSnapshot& snapshot);

// The link field's error line after Add links: its key and count, none
// when every piece was a link.
struct InputMessage {
    QString key;
    std::optional<int> count;
    bool operator==(const InputMessage&) const = default;
};
std::optional<InputMessage> inputMessageFor(int urlCount, int invalidCount);

QString stateLabelKey(const std::optional<BatchDraftEntryState>& state);

// Rows of the entries list.
std::optional<SourceBrowseResult> sourceBrowseResult(const BatchSourceEntry& entry);
int sourceSelectionCount(const BatchSourceEntry& entry);
bool sourceCanBePicked(const BatchSourceEntry& entry, const std::optional<BatchDraftEntryState>& state);
QString sourceTitle(const BatchSourceEntry& entry);
QString mediaTitle(const BatchDirectMediaEntry& entry);
bool canRetry(const std::optional<BatchDraftEntryState>& state);
double sourceRowMinimumHeight(int selectionCount);

// The Add links button goes under the field below this width.
inline constexpr double kAddLinksBelowWidth = 650;
// The download options panel is one row from this width.
inline constexpr double kOptionsPanelRowWidth = 760;

// Organisation of one source.
QString organizationName(const QString& name, const QString& title);
// The playlist flag, forced off for TikTok and Instagram authors.
bool effectiveCreatePlayerPlaylist(const SourceBrowseDownloadSubmission& submission);
SourceExecutionOrganizationRequest organizationRequest(const QString& destination,
                                                       const SourceBrowseDownloadSubmission& submission);
// Shown under a source row once it was picked, unless only its own video was.
bool showsOrganizationRows(const BatchSourceEntry& entry, const std::optional<SourceBrowseDownloadSubmission>& stored);
bool isAuthorProfile(const SourceBrowseResult& result);

// What the picker opens with when the entry has no stored submission yet.
struct PickerStart {
    FormatPresetExtended preset;
    bool computerFolderSet = false;
    TikTokDownloadOptions tiktokProfile;
};
SourceBrowseDownloadSubmission initialSubmission(const BatchSourceEntry& entry, const SourceBrowseResult& browse,
                                                 const PickerStart& start);

// The options stored with a source's selection: the TikTok outputs with
// their preset for a TikTok source, else the preset.
QString downloadOptionsJson(const SourceBrowseDownloadSubmission& submission);

// The dialog's texts that choose their form by their count.
bool isPluralKey(const QString& key);

// The destination button: the computer folder's last part, else the label
// of the default destination.
QString destinationLabel(const std::optional<QString>& computerFolder, const QString& defaultLabel);

} // namespace MixedBatchRules
} // namespace korvel
