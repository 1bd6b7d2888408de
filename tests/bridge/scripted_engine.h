#pragma once

#include "bridge/engine_lib.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace korvel::test {

// One of the test engine libraries, opened by path, with its controls.
class ScriptedEngine final {
public:
    // `name` is the library's base name, such as "korvel_scripted_engine".
    static QString pathOf(const QString& name);
    // With `initialise` false the bridge is left to the test (the controls
    // work either way).
    explicit ScriptedEngine(const QString& path, bool initialise = true);

    // The next replies to `operation` (-1: to any operation without its own).
    void setReply(int32_t operation, const QByteArray& reply) const;
    void clearReplies() const;
    int32_t lastOperation() const;
    QByteArray lastArguments() const;

    // A bridge initialised on this library.
    bridge::EngineLib& lib() { return *m_lib; }
    bridge::EngineLibApi& api() { return m_lib->api(); }

private:
    QString m_path;
    std::unique_ptr<bridge::EngineLib> m_lib;
    void (*m_setReply)(int32_t, const uint8_t*, int32_t) = nullptr;
    void (*m_clear)() = nullptr;
    int32_t (*m_lastCall)(int32_t*, uint8_t*, int32_t) = nullptr;
};

// Reply bytes: status, then a text in the wire layout.
QByteArray textReply(uint8_t status, const QByteArray& utf8);

} // namespace korvel::test
