#pragma once

#include "features/source_browse/domain/source_browse_submission.h"
#include "features/source_execution/domain/source_execution_acceptance.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace korvel {

// Freezes a probed source and the user's pick from it into one acceptance,
// or refuses the pick with SourceExecutionAcceptanceDraftException. Nothing
// is stored here, so a refused pick leaves no trace.
class SourceExecutionAcceptanceFactory final {
public:
    struct Input {
        QString defaultPresetJson;
        QString executionId;
        SourceExecutionOrganizationRequest organization;
        // In selection order; a repeated selection key keeps its first entry.
        QList<SourceSelectedEntry> selection;
        SourceBrowseResult source;
        QString submissionId;
        std::optional<QString> batchSubmissionId;
        // Keys outside the selection have no effect.
        QList<std::pair<SourceSelectionKey, QString>> requestedPresetByItem;
    };

    // One pick from the source browser: its options, its selection and the
    // names its collection and player playlist are asked for under.
    struct SubmissionInput {
        SourceBrowseDownloadSubmission submission;
        QString destinationPath;
        QString executionId;
        QString submissionId;
    };

    static SourceExecutionAcceptance build(const Input& input);
    static SourceExecutionAcceptance build(const SubmissionInput& input);
};

} // namespace korvel
