#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <functional>

namespace korvel {

// The encodings a caller can ask the captured output to be decoded with.
// `system` is the locale's encoding.
enum class ProcessEncoding { system, utf8, latin1, ascii };

// Strict decoding in the given encoding; bytes that are malformed for it are
// decoded as UTF-8 with replacement characters instead.
QString decodeProcessOutput(const QByteArray& bytes, ProcessEncoding encoding);

// One run's budget for the bytes kept from standard output and standard error
// together. Once a chunk does not fit, the budget stays exhausted.
class CapturedOutputBudget final {
public:
    explicit CapturedOutputBudget(qint64 maximum)
        : m_maximum(maximum) {}
    // Whether the chunk may be kept; a chunk that does not fit whole is refused.
    bool take(qint64 bytes);
    bool exhausted() const { return m_exhausted; }
    qint64 maximum() const { return m_maximum; }

private:
    qint64 m_maximum;
    qint64 m_captured = 0;
    bool m_exhausted = false;
};

// Splits a UTF-8 stream into lines at "\n", "\r\n" and "\r", across chunk
// boundaries; malformed bytes become replacement characters. With a maximum,
// a longer line is delivered in pieces of that length, so a stream without
// line ends never grows one line without bound.
class LineSplitter final {
public:
    using LineCallback = std::function<void(const QString&)>;
    explicit LineSplitter(LineCallback onLine, qsizetype maxLineLength = 0)
        : m_onLine(std::move(onLine))
        , m_maxLineLength(maxLineLength) {}
    void feed(const QByteArray& chunk);
    // Delivers what is left after the last line end.
    void finish();

private:
    void deliver(const QString& line);

    LineCallback m_onLine;
    qsizetype m_maxLineLength = 0;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_pending;
    bool m_afterCarriageReturn = false;
};

} // namespace korvel
