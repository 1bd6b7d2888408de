#pragma once

#include <memory>

class QObject;

namespace korvel {

class ExecutionEngine;
class HomeDownloadController;
class HomeDownloadPrompter;

// What the execution engine accepted or refused, shown on the home screen:
// its toasts and the URL field emptied, while `context` lives.
void bindExecutionNotices(ExecutionEngine& engine, const QObject* context,
                          std::shared_ptr<HomeDownloadPrompter> prompter,
                          std::shared_ptr<HomeDownloadController> controller);

} // namespace korvel
