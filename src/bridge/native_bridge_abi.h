#pragma once

#include <QCoroTask>
#include <QString>

namespace korvel::bridge {

class EngineLibApi;

// Asks the engine for its ABI text and compares it, trimmed and
// case-sensitively, with `expected` (the build identifier); throws
// NativeBridgeMismatch when they differ.
QCoro::Task<> verifyNativeBridgeAbi(EngineLibApi& api, QString expected);

// The same against EngineLib::instance() and this build's identifier.
QCoro::Task<> verifyNativeBridgeAbi();

} // namespace korvel::bridge
