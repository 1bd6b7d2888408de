#pragma once

#include "features/playlists/presentation/playlist_sheet_submission.h"

#include <functional>

namespace korvel::test {

// The sheet's hand-over as a test answers it: every submission goes to `receive`.
class SheetSubmissionFake final : public PlaylistSheetSubmission {
public:
    using Receive = std::function<QCoro::Task<bool>(PlaylistExecutionSubmission)>;
    explicit SheetSubmissionFake(Receive receive)
        : m_receive(std::move(receive)) {}

    QCoro::Task<bool> submit(PlaylistExecutionSubmission submission) override {
        return m_receive(std::move(submission));
    }

private:
    Receive m_receive;
};

} // namespace korvel::test
