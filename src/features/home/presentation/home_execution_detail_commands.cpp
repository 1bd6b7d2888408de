#include "features/home/presentation/home_execution_detail_commands.h"

#include "core/utils/required_port.h"
#include "features/home/presentation/execution_control/home_execution_control.h"
#include "features/home/presentation/home_execution_opener.h"

namespace korvel {

namespace {

constexpr const char* kDetailCommandsOwner = "HomeExecutionDetailCommands";

QCoro::Task<> noCommand() {
    co_return;
}

} // namespace

HomeExecutionDetailCommands::HomeExecutionDetailCommands(const std::shared_ptr<HomeExecutionOpener>& opener,
                                                         const std::shared_ptr<HomeExecutionControl>& control)
    : m_opener(requiredPort(opener, kDetailCommandsOwner, "execution opener"))
    , m_control(requiredPort(control, kDetailCommandsOwner, "execution control")) {}

QCoro::Task<> HomeExecutionDetailCommands::runAction(QString executionId, PlaylistExecutionAction action) {
    const auto opener = m_opener.lock();
    return opener ? opener->runAction(std::move(executionId), action) : noCommand();
}

QCoro::Task<> HomeExecutionDetailCommands::retry(QString executionId) {
    const auto control = m_control.lock();
    return control ? control->retryPlaylistExecutionForCurrentState(std::move(executionId)) : noCommand();
}

QCoro::Task<> HomeExecutionDetailCommands::retryItem(QString executionId, QString videoId) {
    const auto control = m_control.lock();
    return control ? control->retryPlaylistExecutionItem(std::move(executionId), std::move(videoId))
                   : noCommand();
}

QCoro::Task<> HomeExecutionDetailCommands::changeDestination(QString executionId) {
    const auto control = m_control.lock();
    return control ? control->changePlaylistExecutionDestination(std::move(executionId)) : noCommand();
}

} // namespace korvel
