#include "features/url_intake/presentation/clipboard_monitor_service.h"

#include "features/download_submission/domain/url_pattern_service.h"

#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/url/url_normalizer.h"
#include "core/utils/url/validators.h"

#include <algorithm>
#include <stdexcept>

namespace korvel {

QtClipboardSource::QtClipboardSource(std::shared_ptr<ClipboardTextReader> reader, QObject* parent)
    : ClipboardSource(parent)
    , m_reader(std::move(reader)) {}

void QtClipboardSource::start() {
    if (m_connection) {
        return;
    }
    m_connection = m_reader->connectChanges(this, [this] { detach(read(), this); });
}

void QtClipboardSource::stop() { disconnect(std::exchange(m_connection, {})); }

QCoro::Task<> QtClipboardSource::read() {
    const Lifetime life(this);
    const std::shared_ptr<ClipboardTextReader> reader = m_reader;
    auto reading = reader->readText();
    const std::optional<QString> text = co_await std::move(reading);
    // A change read after the source stopped is no longer wanted.
    if (life && m_connection && text) {
        Q_EMIT changed(*text);
    }
}

ClipboardMonitorService::ClipboardMonitorService(std::unique_ptr<ClipboardSource> source,
                                                 std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_clock(std::move(clock)) {
    connect(m_source.get(), &ClipboardSource::changed, this, &ClipboardMonitorService::onChanged);
}

ClipboardMonitorService::~ClipboardMonitorService() = default;

void ClipboardMonitorService::acquire(ClipboardMonitorConsumer consumer) {
    if (m_disposed) {
        throw std::logic_error("ClipboardMonitorService has been disposed");
    }
    const bool first = m_consumers.isEmpty();
    m_consumers.insert(consumer);
    if (!first) {
        return;
    }
    try {
        m_source->start();
    } catch (...) {
        m_consumers.remove(consumer);
        throw;
    }
}

void ClipboardMonitorService::release(ClipboardMonitorConsumer consumer) {
    if (!m_consumers.remove(consumer) || !m_consumers.isEmpty()) {
        return;
    }
    // Idle again: a restart reports every URL anew.
    resetDedup();
    stopSource();
}

void ClipboardMonitorService::dispose() {
    m_disposed = true;
    if (!m_consumers.isEmpty()) {
        m_consumers.clear();
        stopSource();
    }
}

void ClipboardMonitorService::stopSource() {
    m_source->stop();
    appLogger().info(QStringLiteral("[ClipboardMonitor] stopped"));
}

std::optional<QString> ClipboardMonitorService::normalizeEligibleMediaUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QString normalized = Validators::normalizeDownloadableInput(trimmed);
    if (normalized.isEmpty()) {
        return std::nullopt;
    }
    // A control character inside is no address anyone typed, and a NUL would
    // cut the address short where it reaches a command line.
    if (std::any_of(normalized.cbegin(), normalized.cend(), [](QChar c) { return c.unicode() < 0x20; })) {
        return std::nullopt;
    }
    // A page of a known site counts before the looser media guess.
    if (UrlPatternService().classify(normalized).isKnownUrlType() || Validators::isLikelyMediaUrl(normalized)) {
        return normalized;
    }
    return std::nullopt;
}

// The key of a URL in the seen map; text that names no media stands for itself.
QString ClipboardMonitorService::seenKey(const QString& url) {
    return UrlNormalizer::normalize(normalizeEligibleMediaUrl(url).value_or(url.trimmed()));
}

void ClipboardMonitorService::allowRetry(const QString& url) { m_lastSeen.remove(seenKey(url)); }

void ClipboardMonitorService::resetDedup() {
    m_lastSeen.clear();
    m_oldestSeen.reset();
}

void ClipboardMonitorService::onChanged(const QString& text) {
    const QString trimmed = text.trimmed();
    if (m_consumers.isEmpty() || trimmed.isEmpty()) {
        return;
    }
    Q_EMIT textChanged(trimmed);
    const std::optional<QString> url = normalizeEligibleMediaUrl(trimmed);
    if (!url) {
        return;
    }
    const QString key = seenKey(*url);
    const Instant now = m_clock->now();
    // Entries past the window are dropped as URLs arrive, so a long session
    // of distinct copies keeps only the last minute's. The walk runs only once
    // the oldest entry has expired: a burst of copies within the minute would
    // otherwise walk the whole map on every copy.
    if (m_oldestSeen && now - *m_oldestSeen > kRepeatWindow) {
        m_lastSeen.removeIf([now](const auto& entry) { return now - entry.value() > kRepeatWindow; });
        m_oldestSeen.reset();
        for (const Instant seen : std::as_const(m_lastSeen))
            m_oldestSeen = m_oldestSeen ? std::min(*m_oldestSeen, seen) : seen;
    }
    if (m_lastSeen.contains(key)) {
        appLogger().debug(QStringLiteral("[ClipboardMonitor] dedup skip: ") + *url);
        return;
    }
    m_lastSeen.insert(key, now);
    if (!m_oldestSeen)
        m_oldestSeen = now;
    const UrlClassification found = UrlPatternService().classify(*url);
    appLogger().info(QStringLiteral("[ClipboardMonitor] URL detected: ") + name(found.platform) + u'/'
                     + toString(found.urlType));
    Q_EMIT urlDetected(*url);
}

} // namespace korvel
