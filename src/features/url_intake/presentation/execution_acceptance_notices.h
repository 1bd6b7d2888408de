#pragma once

#include <QObject>
#include <memory>

namespace korvel {

class ExecutionEnginePort;
class IntakePrompter;
class UrlField;
class StartNotices;

// What the execution engine accepted or refused of the selections the home
// flows handed it, told to their user: the acceptance toast and the failure
// toasts through the road's own notices, the live watch's prompt to open the
// startup settings (a toast with an action) through the screen's prompter,
// and the URL field emptied of an accepted playlist or source. Listens while
// it lives; a missing port throws std::invalid_argument naming it.
class ExecutionAcceptanceNotices final : public QObject {
public:
    ExecutionAcceptanceNotices(ExecutionEnginePort& engine, std::shared_ptr<StartNotices> notices,
                               std::shared_ptr<IntakePrompter> prompter, UrlField& field,
                               QObject* parent = nullptr);

private:
    void selectionAccepted(int count, bool clearInput, bool needsLaunchAtLogin);

    // Only its own signals call in, so it is there whenever they do.
    const ExecutionEnginePort& m_engine;
    std::shared_ptr<StartNotices> m_notices;
    std::shared_ptr<IntakePrompter> m_prompter;
    UrlField& m_field;
};

} // namespace korvel
