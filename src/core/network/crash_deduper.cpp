/*
 * Decides whether an error is new enough to report. shouldReport drops expired entries, builds the
 * error's fingerprint and admits it only if no remembered entry has the same one. Entries are
 * appended as they are admitted, which keeps the oldest at the front.
 */
#include "core/network/crash_deduper.h"

#include "core/errors/app_exception.h"

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace korvel {

namespace {

// The type can be read only while the exception is being handled, hence the rethrow. The pointer
// must not be null, which fingerprint checks first.
QString typeNameOf(const std::exception_ptr& error)
{
    const std::type_info* type = nullptr;
    try {
        std::rethrow_exception(error);
    } catch (...) {
        type = abi::__cxa_current_exception_type();
    }
    if (!type)
        return QStringLiteral("unknown");
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type->name());
    // __cxa_demangle allocates with malloc; on failure the pointer is null, which free accepts.
    std::free(demangled);
    return name;
}

} // namespace

CrashDeduper::CrashDeduper(std::shared_ptr<const Clock> clock)
    : m_elapsed(std::move(clock))
{
}

CrashDeduper& CrashDeduper::process()
{
    static CrashDeduper deduper(std::make_shared<SystemClock>());
    return deduper;
}

QString CrashDeduper::fingerprint(const std::exception_ptr& error, const std::optional<StackTrace>& stackTrace)
{
    QString text = error ? errorText(error) : QString();
    if (text.size() > 80)
        text.truncate(80);
    QString print = (error ? typeNameOf(error) : QStringLiteral("null")) + QStringLiteral("::") + text;
    if (stackTrace) {
        QStringList top;
        // Joining and splitting again makes an entry that holds several lines count line by line.
        for (const QString& line : stackTrace->join(QLatin1Char('\n')).split(QLatin1Char('\n'))) {
            if (line.trimmed().isEmpty())
                continue;
            top << line;
            if (top.size() == 3)
                break;
        }
        print += QStringLiteral("::") + top.join(QLatin1Char('|'));
    }
    return print;
}

bool CrashDeduper::shouldReport(const std::exception_ptr& error, const std::optional<StackTrace>& stackTrace)
{
    const Microseconds now = m_elapsed.elapsed();
    // A refused duplicate does not renew its entry, so an error repeating every 10 s is admitted
    // at 0 s and again at 310 s; at exactly 300 s the entry still stands.
    std::erase_if(m_seen, [&](const auto& entry) { return now - entry.second > window; });
    const QString print = fingerprint(error, stackTrace);
    if (std::any_of(m_seen.begin(), m_seen.end(), [&](const auto& entry) { return entry.first == print; }))
        return false;
    // The oldest print gives way when the list is full and can then be admitted again before its
    // window ends.
    if (m_seen.size() >= maxEntries)
        m_seen.erase(m_seen.begin());
    m_seen.emplace_back(print, now);
    return true;
}

} // namespace korvel
