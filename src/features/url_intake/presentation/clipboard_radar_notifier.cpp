/*
 * Turns clipboard changes into one published state, from empty through loading to loaded with or
 * without a preview. Links from the monitor and from direct calls meet in previewUrl(), which
 * publishes the loading state and starts loadPreview() detached. m_generation numbers the
 * requests: a new link, plain text, dismissing, switching off and shutting down raise it, so a
 * load still running finds its number outdated and publishes nothing. setEnabled() acquires and
 * releases the monitor, and shutdown() ends the work for good.
 */
#include "features/url_intake/presentation/clipboard_radar_notifier.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "core/utils/url/uri.h"
#include "features/url_intake/domain/site_match.h"
#include "features/url_intake/presentation/clipboard_monitor_service.h"

#include <array>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

ClipboardRadarState ClipboardRadarState::empty(bool autoDetectionEnabled) {
    ClipboardRadarState state;
    state.autoDetectionEnabled = autoDetectionEnabled;
    return state;
}

bool ClipboardRadarState::hasRichInfo() const {
    // Blank counts as missing: a title of two spaces trims to nothing, so the preview is not rich.
    return preview && preview->hasFetchedMetadata && !preview->title.value_or(QString()).trimmed().isEmpty()
           && !preview->thumbnailUrl.value_or(QString()).trimmed().isEmpty();
}

QString ClipboardRadarState::previewTitle() const {
    return preview ? preview->title.value_or(QString()) : QString();
}

QString ClipboardRadarState::previewThumbnail() const {
    return preview ? preview->thumbnailUrl.value_or(QString()) : QString();
}

ClipboardRadarNotifier::ClipboardRadarNotifier(std::shared_ptr<ClipboardMonitorService> monitor,
                                               std::shared_ptr<PreviewResolver> previews,
                                               PersistDisabled persistDisabled, QObject* parent)
    : StateNotifier<ClipboardRadarState>(ClipboardRadarState::empty(false), parent)
    , m_monitor(std::move(monitor))
    , m_previews(requiredPort(std::move(previews), "ClipboardRadarNotifier", "PreviewResolver"))
    , m_persistDisabled(std::move(persistDisabled)) {
    // Both connections exist from the start, but the handlers drop what arrives until
    // setEnabled(true). They are kept so that shutdown() can cut them.
    m_textSubscription = connect(m_monitor.get(), &ClipboardMonitorService::textChanged, this,
                                 &ClipboardRadarNotifier::handleClipboardText);
    m_urlSubscription =
        connect(m_monitor.get(), &ClipboardMonitorService::urlDetected, this, &ClipboardRadarNotifier::handleUrl);
}

ClipboardRadarNotifier::~ClipboardRadarNotifier() { shutdown(); }

std::optional<VideoPreview> ClipboardRadarNotifier::shownPreview() const {
    return state().hasRichInfo() ? state().preview : std::nullopt;
}

void ClipboardRadarNotifier::setEnabled(bool enabled) {
    // Detection starts as off, so a first setEnabled(false) stops here and releases nothing that
    // was not acquired.
    if (m_isShutDown || enabled == m_autoDetectionEnabled) {
        return;
    }
    m_autoDetectionEnabled = enabled;
    if (!enabled) {
        ++m_generation;
    }
    setState(ClipboardRadarState::empty(enabled));
    try {
        if (enabled) {
            m_monitor->acquire(ClipboardMonitorConsumer::radar);
        } else {
            m_monitor->release(ClipboardMonitorConsumer::radar);
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "[ClipboardRadar] failed to" << (enabled ? "start" : "stop") << error.what();
        // A failed stop needs no rollback, as the switched-off state is already published.
        if (!enabled) {
            return;
        }
        // Takes the failed start back. With the flag left true, a later setEnabled(true) would
        // stop at the guard above instead of trying again.
        m_autoDetectionEnabled = false;
        ++m_generation;
        ClipboardRadarState failed = ClipboardRadarState::empty(false);
        failed.startFailed = true;
        setState(failed);
        if (m_persistDisabled) {
            detach(m_persistDisabled(), this);
        }
    }
}

void ClipboardRadarNotifier::handleUrl(const QString& url) {
    if (!m_isShutDown && m_autoDetectionEnabled) {
        previewUrl(url);
    }
}

void ClipboardRadarNotifier::handleClipboardText(const QString& text) {
    if (m_isShutDown || !m_autoDetectionEnabled) {
        return;
    }
    if (const auto url = ClipboardMonitorService::normalizeEligibleMediaUrl(text)) {
        previewUrl(*url);
        return;
    }
    // Plain text outdates a running load, whose result will now be dropped, so isLoading has to be
    // cleared here. The state is copied rather than emptied: the earlier link's url, label and
    // preview stay.
    ++m_generation;
    ClipboardRadarState next = state();
    next.autoDetectionEnabled = true;
    next.clipboardText = text;
    next.isLoading = false;
    next.startFailed = false;
    setState(next);
}

void ClipboardRadarNotifier::previewUrl(const QString& text) {
    const QString url = text.trimmed();
    if (m_isShutDown || url.isEmpty()) {
        return;
    }
    // When both monitor signals report the same link, the second call ends here. A link whose
    // preview turned out unavailable passes and is tried again.
    if (state().url == url && (state().isLoading || state().hasRichInfo())) {
        return;
    }
    // The loading state must be out before the load starts, since a result is accepted only while
    // state().url is the link it was asked for.
    const quint64 generation = ++m_generation;
    ClipboardRadarState loading = ClipboardRadarState::empty(m_autoDetectionEnabled);
    loading.clipboardText = url;
    loading.url = url;
    loading.platformLabel = detectPlatform(url);
    loading.isLoading = true;
    setState(loading);
    detach(loadPreview(url, generation), this);
}

// Takes the text by value: the caller's string is gone while the coroutine still waits.
QCoro::Task<> ClipboardRadarNotifier::loadPreview(QString text, quint64 generation) {
    const Lifetime life(this);
    std::optional<VideoPreview> preview;
    bool failed = false;
    try {
        auto resolving = m_previews->resolve(text);
        preview = co_await std::move(resolving);
    } catch (const std::exception& error) {
        failed = true;
        if (life && acceptsPreviewResult(text, generation)) {
            qDebug().noquote() << "[ClipboardRadar] preview fetch failed:" << error.what();
        }
    }
    // The lifetime comes first, because acceptsPreviewResult() reads members.
    if (!life || !acceptsPreviewResult(text, generation)) {
        co_return;
    }
    publishLoaded(text, failed ? std::nullopt : preview);
}

void ClipboardRadarNotifier::publishLoaded(const QString& text, std::optional<VideoPreview> preview) {
    ClipboardRadarState loaded = ClipboardRadarState::empty(m_autoDetectionEnabled);
    loaded.clipboardText = text;
    loaded.url = text;
    loaded.platformLabel = detectPlatform(text);
    loaded.preview = std::move(preview);
    const bool rich = loaded.hasRichInfo();
    // An incomplete preview is dropped whole: with a title but no thumbnail, preview becomes empty
    // and previewUnavailable true, just as after a failed fetch.
    if (!rich) {
        loaded.preview.reset();
    }
    loaded.previewUnavailable = !rich;
    setState(loaded);
}

bool ClipboardRadarNotifier::acceptsPreviewResult(const QString& text, quint64 generation) const {
    // The url test also covers switching detection on, which empties the state without raising the
    // generation.
    return !m_isShutDown && generation == m_generation && state().url == text;
}

void ClipboardRadarNotifier::dismiss() {
    if (m_isShutDown) {
        return;
    }
    ++m_generation;
    setState(ClipboardRadarState::empty(m_autoDetectionEnabled));
}

void ClipboardRadarNotifier::shutdown() {
    if (m_isShutDown) {
        return;
    }
    // No state is published from here on; readers keep seeing the last one.
    m_isShutDown = true;
    m_autoDetectionEnabled = false;
    ++m_generation;
    disconnect(m_textSubscription);
    disconnect(m_urlSubscription);
    m_monitor->release(ClipboardMonitorConsumer::radar);
}

QString ClipboardRadarNotifier::detectPlatform(const QString& text) {
    const auto uri = Uri::tryParse(text.trimmed());
    if (!uri || uri->host().isEmpty()) {
        return u"Web"_s;
    }
    static const std::array<std::pair<QLatin1StringView, QLatin1StringView>, 19> table{{
        {"youtube"_L1, "YouTube"_L1},     {"youtu.be"_L1, "YouTube"_L1},       {"tiktok"_L1, "TikTok"_L1},
        {"instagram"_L1, "Instagram"_L1}, {"twitter"_L1, "X"_L1},              {"x.com"_L1, "X"_L1},
        {"facebook"_L1, "Facebook"_L1},   {"fb."_L1, "Facebook"_L1},           {"vimeo"_L1, "Vimeo"_L1},
        {"reddit"_L1, "Reddit"_L1},       {"twitch"_L1, "Twitch"_L1},          {"soundcloud"_L1, "SoundCloud"_L1},
        {"dailymotion"_L1, "Dailymotion"_L1}, {"bilibili"_L1, "Bilibili"_L1}, {"pinterest"_L1, "Pinterest"_L1},
        {"rumble"_L1, "Rumble"_L1},       {"odysee"_L1, "Odysee"_L1},          {"bandcamp"_L1, "Bandcamp"_L1},
        {"nicovideo"_L1, "Niconico"_L1},
    }};
    const QString host = uri->host().toLower();
    // The first matching row wins, so the table's order decides if a host fits several.
    for (const auto& [fragment, label] : table) {
        if (hostNamesSite(host, fragment)) {
            return label;
        }
    }
    // An unknown site is named after the part before the last dot: clips.example.org splits into
    // three parts, and the second gives "Example". A host with one part, such as localhost, gives
    // "Web"; the test for an empty part also protects name[0] below.
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() < 2 || parts.at(parts.size() - 2).isEmpty()) {
        return u"Web"_s;
    }
    QString name = parts.at(parts.size() - 2);
    name[0] = name[0].toUpper();
    return name;
}

} // namespace korvel
