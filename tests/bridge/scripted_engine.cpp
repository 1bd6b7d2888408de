/*
 * Opens a test engine library, finds its control functions by name and, unless told not to,
 * initialises a bridge on it. Tests set replies through the controls, call the bridge, then read
 * back what arrived.
 */
#include "scripted_engine.h"
#include "support/task_wait.h"

#include <QCoroTask>
#include <QDir>
#include <QtEndian>

namespace korvel::test {

QString ScriptedEngine::pathOf(const QString& name) {
    return QDir(qEnvironmentVariable("KORVEL_BIN_DIR"))
        .absoluteFilePath(QStringLiteral("../tests/engines/lib%1.so").arg(name));
}

ScriptedEngine::ScriptedEngine(const QString& path, bool initialise)
    : m_path(path)
    , m_lib(std::make_unique<bridge::EngineLib>()) {
    // Controls and bridge use the same opened library, so a reply set here is the one the bridge
    // receives.
    const auto library = bridge::ExternalLibrary::open(path);
    m_setReply = reinterpret_cast<decltype(m_setReply)>(library.lookup("korvel_test_set_reply"));
    m_clear = reinterpret_cast<decltype(m_clear)>(library.lookup("korvel_test_clear_replies"));
    m_lastCall = reinterpret_cast<decltype(m_lastCall)>(library.lookup("korvel_test_last_call"));
    if (initialise) {
        korvel::test::waitTask(m_lib->init(library));
    }
}

void ScriptedEngine::setReply(int32_t operation, const QByteArray& reply) const {
    m_setReply(operation, reinterpret_cast<const uint8_t*>(reply.constData()),
               static_cast<int32_t>(reply.size()));
}

void ScriptedEngine::clearReplies() const {
    m_clear();
}

int32_t ScriptedEngine::lastOperation() const {
    int32_t op = 0;
    uint8_t scratch[1];
    // Capacity 0 copies nothing into `scratch`; only the operation is wanted.
    m_lastCall(&op, scratch, 0);
    return op;
}

QByteArray ScriptedEngine::lastArguments() const {
    int32_t op = 0;
    // Asks for the size, then for the bytes. No engine call may come in between, or the size could
    // be out of date.
    const int32_t n = m_lastCall(&op, nullptr, 0);
    QByteArray out(n, '\0');
    m_lastCall(&op, reinterpret_cast<uint8_t*>(out.data()), n);
    return out;
}

QByteArray textReply(uint8_t status, const QByteArray& utf8) {
    QByteArray out(1, static_cast<char>(status));
    // The length goes as four little-endian bytes after the status: textReply(3, "boom") is 03, 04
    // 00 00 00, 62 6f 6f 6d.
    const auto n = qToLittleEndian<quint32>(static_cast<quint32>(utf8.size()));
    out.append(reinterpret_cast<const char*>(&n), 4);
    out.append(utf8);
    return out;
}

} // namespace korvel::test
