/*
 * Captures the calling thread's stack with backtrace and turns each raw symbol text into a
 * demangled name followed by its binary. A frame that cannot be read that way keeps its raw text.
 */
#include "core/logging/stack_trace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace korvel {

namespace {

// "binary(mangled+0x12) [0xaddr]" -> "demangled (binary)"
QString readableFrame(const char* symbol)
{
    QString text = QString::fromLocal8Bit(symbol);
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype plus = text.indexOf(QLatin1Char('+'), open);
    // Also covers a frame without a name: in "app(+0x1a)" open is 3 and plus is 4, so the raw text
    // is returned.
    if (open < 0 || plus <= open + 1)
        return text;
    const QByteArray mangled = text.mid(open + 1, plus - open - 1).toLatin1();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status),
                                                     std::free);
    if (status != 0 || !demangled)
        return text;
    return QString::fromLatin1(demangled.get()) + QStringLiteral(" (") + text.left(open) + QLatin1Char(')');
}

} // namespace

StackTrace currentStackTrace()
{
    void* frames[32];
    const int count = backtrace(frames, 32);
    // backtrace_symbols returns one allocated block, so a single free releases the strings too.
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
    StackTrace trace;
    if (!symbols)
        return trace;
    for (int i = 1; i < count; ++i)
        trace << readableFrame(symbols.get()[i]);
    return trace;
}

} // namespace korvel
