#pragma once

#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "fake_clipboard.h"
#include "features/capture/data/capture_preference_stores.h"
#include "features/capture/presentation/default_capture_service.h"
#include "features/capture/presentation/floating_window.h"
#include "features/download_submission/domain/preview_resolver.h"
#include "features/url_intake/presentation/clipboard_monitor_service.h"
#include "support/manual_clock.h"

#include <QCoroSignal>
#include <QStringList>
#include <stdexcept>

namespace korvel::test {

// The popup as the capture service drives it: every call is one line.
class PopupRecorder final : public FloatingWindow {
    Q_OBJECT
public:
    QStringList calls;
    bool spawned = false;
    bool visible = false;
    // Runs inside spawn, as a person switching windows meanwhile would.
    std::function<void()> duringSpawn;

    // The call is noted and spawned is set before duringSpawn runs, so code inside it already sees
    // isSpawned() as true. Spawning alone does not make the popup visible; that takes show or
    // showPreview.
    QCoro::Task<> spawn(VideoPreview first) override {
        calls << QStringLiteral("spawn ") + first.rawUrl;
        spawned = true;
        if (duringSpawn)
            duringSpawn();
        co_return;
    }
    bool isSpawned() const override { return spawned; }
    QCoro::Task<> show() override {
        calls << QStringLiteral("show");
        visible = true;
        co_return;
    }
    QCoro::Task<> hide() override {
        calls << QStringLiteral("hide");
        visible = false;
        co_return;
    }
    QCoro::Task<> showPreview(VideoPreview preview) override {
        calls << QStringLiteral("showPreview ") + preview.rawUrl;
        visible = true;
        co_return;
    }
    QCoro::Task<> pushQueue(VideoPreview preview) override {
        calls << QStringLiteral("pushQueue ") + preview.rawUrl;
        co_return;
    }
    // Leaves no line in calls, nor does setOutputSummary, so a comparison of the whole list says
    // nothing about either.
    QCoro::Task<> setActionResult(PopupActionResult) override { co_return; }
    QCoro::Task<> setOutputSummary(std::optional<Json>) override { co_return; }
    bool isVisible() const override { return spawned && visible; }
    QCoro::Task<> dispose() override {
        calls << QStringLiteral("dispose");
        co_return;
    }
    void fire(const FloatingWindowEvent& event) { Q_EMIT eventArrived(event); }
};

// Rich previews named after their URL; a fetch can fail, or wait until released.
class PreviewStandIn final : public QObject, public PreviewResolver {
    Q_OBJECT
public:
    bool fails = false;
    bool holds = false;
    // holds is read once on entry, but fails only after the wait. A test can hold a fetch, set
    // fails, then emit released to make it fail late. One released wakes every fetch waiting at
    // that moment.
    QCoro::Task<VideoPreview> resolve(QString url) override {
        if (holds)
            co_await qCoro(this, &PreviewStandIn::released);
        if (fails)
            throw std::runtime_error("offline");
        VideoPreview preview;
        preview.rawUrl = url;
        preview.platform = VideoPlatform::youtube;
        preview.title = QStringLiteral("Title of ") + url;
        preview.hasFetchedMetadata = true;
        co_return preview;
    }
Q_SIGNALS:
    void released();
};

class FocusStandIn final : public MainWindowFocus {
public:
    bool focused = false;
    bool fails = false;
    // fails wins over focused: the throw comes before the flag is read.
    bool isFocused() const override {
        if (fails)
            throw std::runtime_error("no window");
        return focused;
    }
};

// The capture service over a real clipboard monitor and a real snooze store
// in memory, on a manual clock.
struct CaptureServiceFixture {
    // Members are initialised in the order they stand here and later ones use earlier ones: timers
    // takes clock, monitor takes clipboard and clock, service takes most of them. Keep each below
    // what it uses.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    // Owned by the monitor through the unique_ptr below. This plain pointer only lets a test reach
    // the clipboard and must not be deleted.
    FakeClipboard* clipboard = new FakeClipboard;
    std::shared_ptr<ClipboardMonitorService> monitor =
        std::make_shared<ClipboardMonitorService>(std::unique_ptr<ClipboardSource>(clipboard), clock);
    std::shared_ptr<PopupRecorder> popup = std::make_shared<PopupRecorder>();
    std::shared_ptr<PreviewStandIn> previews = std::make_shared<PreviewStandIn>();
    std::shared_ptr<FocusStandIn> focus = std::make_shared<FocusStandIn>();
    // Has to stand before preferences: makePreferences writes this pointer, and a nullptr
    // initialiser running later would wipe it.
    MemoryPreferenceBackend* backend = nullptr;
    std::shared_ptr<PreferenceStore> preferences = makePreferences();
    std::shared_ptr<DefaultCaptureService> service = std::make_shared<DefaultCaptureService>(DefaultCaptureService::Parts{
        monitor, popup, previews, std::make_shared<SharedPreferencesSnoozeStore>(preferences), focus, clock, timers});
    std::vector<CaptureSideEffect> effects;

    // The lambda keeps this fixture's address, so the fixture must stay where it was built; a
    // copy's service would still report into the first one's effects.
    CaptureServiceFixture() {
        QObject::connect(service.get(), &CaptureService::sideEffect,
                         [this](const CaptureSideEffect& effect) { effects.push_back(effect); });
    }

    std::shared_ptr<PreferenceStore> makePreferences() {
        auto owned = std::make_unique<MemoryPreferenceBackend>();
        // Taken before the move, which leaves owned empty. A second call points backend at the
        // newer store's backend.
        backend = owned.get();
        return std::make_shared<PreferenceStore>(std::move(owned));
    }

    // Gives one entry per effect of the asked type, in order of arrival. The first branch that
    // compiles for Effect wins: url, then preview, then request. A type with none of them adds an
    // empty string, so two such effects still give a list of size two.
    template <class Effect>
    QStringList effectsOf() const {
        QStringList found;
        for (const CaptureSideEffect& effect : effects) {
            if (const auto* one = std::get_if<Effect>(&effect)) {
                if constexpr (requires { one->url; })
                    found << one->url;
                else if constexpr (requires { one->preview; })
                    found << one->preview.rawUrl;
                else if constexpr (requires { one->request; })
                    found << one->request.preview.rawUrl;
                else
                    found << QString();
            }
        }
        return found;
    }
};

} // namespace korvel::test
