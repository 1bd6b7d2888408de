#pragma once

#include <QObject>
#include <memory>

namespace korvel {

class ExecutionEnginePort;
class HomeDownloadPrompter;
class HomeUrlField;

// What the execution engine accepted or refused of the selections the home
// flows handed it, told to their user: the acceptance toast (or the live
// watch's prompt to open the startup settings), the failure toasts, and the
// URL field emptied of an accepted playlist or source. Listens while it lives.
class ExecutionAcceptanceNotices final : public QObject {
public:
    ExecutionAcceptanceNotices(ExecutionEnginePort& engine, std::shared_ptr<HomeDownloadPrompter> prompter,
                               HomeUrlField& field, QObject* parent = nullptr);

private:
    void selectionAccepted(int count, bool clearInput, bool needsLaunchAtLogin);

    // Only its own signals call in, so it is there whenever they do.
    const ExecutionEnginePort& m_engine;
    std::shared_ptr<HomeDownloadPrompter> m_prompter;
    HomeUrlField& m_field;
};

} // namespace korvel
