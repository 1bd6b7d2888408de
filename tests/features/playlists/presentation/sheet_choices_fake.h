#pragma once

#include "features/playlists/presentation/playlist_sheet_choices.h"

namespace korvel::test {

// The sheet's choices as a test sets them: a fixed download folder, and
// the answers the folder and defaults dialogs give when asked.
class SheetChoicesFake final : public PlaylistSheetChoices {
public:
    SheetChoicesFake(QString downloadPath, const std::optional<QString>& folderAnswer,
                     const std::optional<FormatPresetExtended>& defaultsAnswer)
        : m_downloadPath(std::move(downloadPath))
        , m_folderAnswer(folderAnswer)
        , m_defaultsAnswer(defaultsAnswer) {}

    QString downloadPath() const override { return m_downloadPath; }
    QCoro::Task<std::optional<QString>> pickFolder(QString) override { co_return m_folderAnswer; }
    QCoro::Task<std::optional<FormatPresetExtended>> advancedDefaults(View, FormatPresetExtended) override {
        co_return m_defaultsAnswer;
    }

private:
    QString m_downloadPath;
    const std::optional<QString>& m_folderAnswer;
    const std::optional<FormatPresetExtended>& m_defaultsAnswer;
};

} // namespace korvel::test
