#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>

class QObject;

namespace korvel {

// True for the error a player raises once it has been disposed; surfaces
// swallow it, since a surface can outlive the player it borrowed.
bool isDisposedPlayerError(const QString& text);
bool isDisposedPlayerError(const std::exception_ptr& error);

// Runs a player command nobody awaits: a disposed player's refusal is
// dropped, any other failure is logged under `context` like every detached
// task's.
void safeCall(QCoro::Task<> command, const QObject* context);

} // namespace korvel
