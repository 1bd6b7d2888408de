/*
 * Turns the raw bytes of a run into text and limits how many are kept. Captured output is decoded
 * whole at the end by decodeProcessOutput(), while LineSplitter decodes chunk by chunk and keeps
 * its state between calls.
 */
#include "core/utils/process/process_output.h"

#include <algorithm>

namespace korvel {
namespace {

std::optional<QString> strictDecode(const QByteArray& bytes, QStringDecoder::Encoding encoding) {
    // Stateless makes a sequence cut off at the end an error instead of input to be continued.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> decodeAscii(const QByteArray& bytes) {
    // The cast matters where char is signed: 0x80 and above would compare as negative.
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; }))
        return std::nullopt;
    return QString::fromLatin1(bytes);
}

} // namespace

QString decodeProcessOutput(const QByteArray& bytes, ProcessEncoding encoding) {
    std::optional<QString> text;
    switch (encoding) {
    case ProcessEncoding::system:
        text = strictDecode(bytes, QStringDecoder::System);
        break;
    case ProcessEncoding::utf8:
        text = strictDecode(bytes, QStringDecoder::Utf8);
        break;
    case ProcessEncoding::latin1:
        text = QString::fromLatin1(bytes);
        break;
    case ProcessEncoding::ascii:
        text = decodeAscii(bytes);
        break;
    }
    // Latin-1 never gets here empty, as it maps every byte.
    return text ? *text : QString::fromUtf8(bytes);
}

bool CapturedOutputBudget::take(qint64 bytes) {
    // Subtracting avoids overflow in the sum. With a maximum of 10 and 8 captured, a chunk of 3 is
    // refused, and so is a later chunk of 1.
    if (m_exhausted || bytes > m_maximum - m_captured) {
        m_exhausted = true;
        return false;
    }
    m_captured += bytes;
    return true;
}

void LineSplitter::feed(const QByteArray& chunk) {
    const QString text = m_decoder.decode(chunk);
    for (const QChar c : text) {
        if (c == u'\n') {
            if (m_afterCarriageReturn)
                m_afterCarriageReturn = false; // the "\n" of a "\r\n"
            else
                deliver(std::exchange(m_pending, {}));
            continue;
        }
        m_afterCarriageReturn = false;
        // The line goes out at once, without waiting for a possible "\n". For "a\r" then "\nb",
        // "a" is delivered, the "\n" is skipped and "b" stays pending.
        if (c == u'\r') {
            deliver(std::exchange(m_pending, {}));
            m_afterCarriageReturn = true;
            continue;
        }
        // With a maximum of 4, "abcdef" gives "abcd" and leaves "ef" pending.
        m_pending.append(c);
        if (m_maxLineLength > 0 && m_pending.size() >= m_maxLineLength)
            deliver(std::exchange(m_pending, {}));
    }
}

void LineSplitter::finish() {
    m_pending += m_decoder.decode(QByteArray());
    if (!m_pending.isEmpty())
        deliver(std::exchange(m_pending, {}));
}

void LineSplitter::deliver(const QString& line) {
    try {
        m_onLine(line);
    } catch (...) {
        // A failing consumer of lines does not stop the run.
    }
}

} // namespace korvel
