/*
 * Appends JSON piece by piece to one string, with beforeValue placing the commas from a stack of
 * open levels and a flag set by key. Callers keep the structure right themselves: inside an object
 * a key goes before each value, and each close needs its own open. The finished text leaves
 * through take.
 */
#include "core/utils/json_text_writer.h"

namespace korvel {

JsonTextWriter& JsonTextWriter::key(QLatin1StringView name)
{
    beforeValue();
    m_text += u'"';
    m_text += name;
    m_text += u"\":";
    // Tells beforeValue that the next value belongs to this name. In {"a":1,"b":2} the comma comes
    // from key("b"), not from the value 2.
    m_afterKey = true;
    return *this;
}

JsonTextWriter& JsonTextWriter::key(const QString& name)
{
    beforeValue();
    quoted(name);
    m_text += u':';
    m_afterKey = true;
    return *this;
}

JsonTextWriter& JsonTextWriter::value(QStringView text)
{
    beforeValue();
    quoted(text);
    return *this;
}

JsonTextWriter& JsonTextWriter::value(bool flag)
{
    beforeValue();
    m_text += flag ? QLatin1StringView("true") : QLatin1StringView("false");
    return *this;
}

JsonTextWriter& JsonTextWriter::value(qint64 number)
{
    beforeValue();
    m_text += QString::number(number);
    return *this;
}

QString JsonTextWriter::take()
{
    // Levels and flag are reset along with the text, so a writer can be reused even if something
    // was left open.
    m_filled.clear();
    m_afterKey = false;
    return std::exchange(m_text, QString());
}

JsonTextWriter& JsonTextWriter::open(char16_t bracket)
{
    // Must run before the push below, since it marks the enclosing level as filled, not the new
    // one.
    beforeValue();
    m_text += QChar(bracket);
    m_filled.push_back(false);
    return *this;
}

JsonTextWriter& JsonTextWriter::close(char16_t bracket)
{
    m_text += QChar(bracket);
    m_filled.pop_back();
    return *this;
}

void JsonTextWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // A value at the top level has no neighbours and needs no comma.
    if (m_filled.empty())
        return;
    if (m_filled.back())
        m_text += u',';
    m_filled.back() = true;
}

void JsonTextWriter::quoted(QStringView text)
{
    static constexpr char16_t hex[] = u"0123456789abcdef";
    m_text += u'"';
    // Start of the run not yet copied; unescaped characters are appended in whole runs, not one by
    // one.
    qsizetype plain = 0;
    const auto appendPlainUpTo = [&](qsizetype upTo) {
        m_text += text.mid(plain, upTo - plain);
    };
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        const bool high = QChar::isHighSurrogate(c);
        const bool paired = high && at + 1 < text.size() && QChar::isLowSurrogate(text[at + 1].unicode());
        if (c >= 0x20 && c != u'"' && c != u'\\' && !QChar::isSurrogate(c))
            continue;
        if (paired) {
            // Steps over the low half, so that the pair stays in the plain run and is not seen as
            // a lone surrogate.
            ++at;
            continue;
        }
        appendPlainUpTo(at);
        plain = at + 1;
        switch (c) {
        case u'"': m_text += u"\\\""; break;
        case u'\\': m_text += u"\\\\"; break;
        case u'\b': m_text += u"\\b"; break;
        case u'\f': m_text += u"\\f"; break;
        case u'\n': m_text += u"\\n"; break;
        case u'\r': m_text += u"\\r"; break;
        case u'\t': m_text += u"\\t"; break;
        default:
            if (QChar::isSurrogate(c)) {
                m_text += QChar(QChar::ReplacementCharacter);
            } else {
                m_text += u"\\u00";
                m_text += QChar(hex[c >> 4]);
                m_text += QChar(hex[c & 0xf]);
            }
        }
    }
    appendPlainUpTo(text.size());
    m_text += u'"';
}

} // namespace korvel
