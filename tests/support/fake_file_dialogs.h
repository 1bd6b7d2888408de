/*
 * Completes each dialog without showing one: the request is stored first, then a copy of the
 * scripted answer is returned, so the same answer serves repeated dialogs.
 */
#pragma once

#include "core/ui/file_dialog_backend.h"

#include <vector>

namespace korvel::test {

// Answers every dialog with what the test scripted and keeps what it was asked.
class FakeFileDialogs final : public FileDialogBackend {
public:
    // For opening files only; left unset, the dialog answers nullopt.
    std::optional<QStringList> files;
    // Shared by saving and choosing a folder, so change it between the two when they must differ.
    std::optional<QString> path;
    std::vector<FileDialogRequest> requests;

    QCoro::Task<std::optional<QStringList>> openFiles(FileDialogRequest request) override {
        requests.push_back(std::move(request));
        co_return std::optional<QStringList>(files);
    }
    QCoro::Task<std::optional<QString>> saveFile(FileDialogRequest request) override {
        requests.push_back(std::move(request));
        co_return std::optional<QString>(path);
    }
    QCoro::Task<std::optional<QString>> chooseFolder(FileDialogRequest request) override {
        requests.push_back(std::move(request));
        co_return std::optional<QString>(path);
    }
};

} // namespace korvel::test
