#pragma once

#include "core/config/brand_config.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_service.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/utils/async/copied.h"
#include "fake_intake.h"
#include "features/url_intake/domain/browser_fallback.h"
#include "features/url_intake/domain/clipboard_findings.h"
#include "features/url_intake/domain/command_bar_intake.h"
#include "features/url_intake/domain/intake_busy.h"
#include "features/url_intake/domain/url_field_focus.h"
#include "features/url_intake/domain/url_field_paste.h"
#include "features/command_bar/presentation/preset_edit_service.h"
#include "features/settings/data/settings_fixture.h"
#include "features/settings/data/settings_repository_impl.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "support/manual_clock.h"
#include "support/quick_scene.h"
#include "support/task_wait.h"

#include <QPromise>
#include <qcorofuture.h>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

namespace korvel::test {

// The URL field's text, held in memory.
class FakeFieldText final : public UrlFieldText {
public:
    QString value;

    QString text() const override { return value; }
    void setText(const QString& text) override
    {
        if (text == value)
            return;
        value = text;
        Q_EMIT changed();
    }
};

// The clipboard radar's findings, set by the test.
class FakeFindings final : public ClipboardFindings {
public:
    QString text;
    std::optional<VideoPreview> found;
    bool loading = false;

    QString clipboardText() const override { return text; }
    std::optional<VideoPreview> preview() const override { return found; }
    bool previewLoading() const override { return loading; }
    void setText(const QString& value)
    {
        text = value;
        Q_EMIT changed();
    }
    void setPreview(const std::optional<VideoPreview>& value)
    {
        found = value;
        Q_EMIT changed();
    }
};

// The intake's busy state, set by the test; it tells of every setting, as a
// production state tells only of changes and the header must not care.
class FakeBusy final : public IntakeBusy {
public:
    bool value = false;
    QString label;

    bool busy() const override { return value; }
    QString busyLabel() const override { return label; }
    void set(bool busy, const QString& busyLabel = QString())
    {
        value = busy;
        label = busyLabel;
        Q_EMIT changed();
    }
};

// The browser fallback of a failed extraction, set by the test.
class FakeBrowserFallback final : public BrowserFallback {
public:
    std::optional<QString> value;

    std::optional<QString> url() const override { return value; }
    void set(std::optional<QString> url)
    {
        value = std::move(url);
        Q_EMIT changed();
    }
};

// A paste that counts what it was asked and reports a paste when told.
class FakePaste final : public UrlFieldPaste {
public:
    int asked = 0;

    QCoro::Task<> paste(Lifetime) override
    {
        ++asked;
        co_return;
    }
    void finish() { Q_EMIT pasted(); }
};

// The field's focus changes as the intake heard of them.
class FakeFocus final : public UrlFieldFocus {
public:
    QList<bool> told;

    void setFieldFocused(bool focused) override { told << focused; }
};

// The header's field providers, held in memory and counted.
class FakeFieldServices final : public HeaderFieldServices {
public:
    QStringList online;
    QStringList recent;
    bool loading = false;
    std::optional<QString> error;
    int errorClears = 0;
    QStringList queries;

    bool shouldFetchOnlineSuggestions(const QString& text, SmartInputType type) const override
    {
        return type == SmartInputType::searchKeyword && text.trimmed().size() >= 2;
    }
    void updateQuery(const QString& text) override
    {
        queries << text;
        online.clear();
        loading = true;
        Q_EMIT changed();
    }
    void clearSuggestions() override
    {
        online.clear();
        loading = false;
    }
    QStringList suggestions() const override { return online; }
    bool suggestionsLoading() const override { return loading; }
    QStringList recentSearches() const override { return recent; }
    std::optional<QString> fieldError() const override { return error; }
    void clearFieldError() override
    {
        ++errorClears;
        if (error) {
            error.reset();
            Q_EMIT changed();
        }
    }
    void arrive(QStringList texts)
    {
        online = std::move(texts);
        loading = false;
        Q_EMIT changed();
    }
};

// The English texts, settings over a memory store, the active preset of a
// container over that store, and the edit service whose folder chooser and
// write check the test answers.
struct CommandBarFixture {
    QTemporaryDir downloads;
    DatasourceFixture data;
    KorvelBrand brand;
    std::shared_ptr<SettingsRepositoryImpl> repository;
    std::shared_ptr<SettingsNotifier> settings;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<FakeIntake> intake = std::make_shared<FakeIntake>();
    std::shared_ptr<PresetEditService> edits;
    std::optional<QString> nextFolder;
    bool writable = true;
    QStringList errors;
    QList<std::optional<QString>> wantedFolders;

    // The English texts stay installed for the rest of the program: a
    // program whose other tests read bare keys passes false.
    explicit CommandBarFixture(PreferenceEntries initial = {}, bool english = true)
        : data(std::move(initial)), repository(std::make_shared<SettingsRepositoryImpl>(data.datasource, brand))
    {
        if (english)
            installEnglish();
        const QString folder = downloads.path();
        settings = std::make_shared<SettingsNotifier>(
            std::make_shared<SettingsStore>(), repository, [folder] { return folder; },
            [](const std::optional<QString>&) {});
        QFuture<void> loaded = settings->initialized();
        QCoro::waitFor([](QFuture<void> done) -> QCoro::Task<> { co_await done; }(loaded));
        container = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{sharedPreferencesProvider.overrideWithShared(data.memory.store)});
        const auto answers = std::make_shared<Answers>(*this);
        edits = std::make_shared<PresetEditService>(CurrentValue(*container, activePresetProvider), settings,
                                                    PresetEditService::Ports{answers, answers, answers, answers});
    }

    // The edit service's questions, answered from the fields above: the
    // chooser records the folder it was asked to start from, and ffmpeg is
    // always there.
    class Answers final : public PresetFolderChooser,
                          public FolderWritableCheck,
                          public ErrorToast,
                          public FfmpegAvailability {
    public:
        explicit Answers(CommandBarFixture& fixture)
            : m_fixture(fixture)
        {
        }
        QCoro::Task<std::optional<QString>> chooseFolder(std::optional<QString> wanted, QPointer<QObject>) override
        {
            m_fixture.wantedFolders << wanted;
            return m_fixture.answerFolder();
        }
        QCoro::Task<bool> canWrite(QString) override { return m_fixture.answerWritable(); }
        void showError(const QString& message) override { m_fixture.errors << message; }
        std::optional<bool> ffmpegAvailable() const override { return true; }

    private:
        CommandBarFixture& m_fixture;
    };

    // The active preset controller in place now.
    std::shared_ptr<ActivePresetController> presets() const { return container->readShared(activePresetProvider); }

    // While set, the folder chooser waits until the promise finishes.
    std::optional<QPromise<void>> holdChooser;

    QCoro::Task<std::optional<QString>> answerFolder()
    {
        if (holdChooser) {
            QFuture<void> released = holdChooser->future();
            co_await released;
        }
        co_return copied(nextFolder);
    }
    QCoro::Task<bool> answerWritable() { co_return writable; }

    static void installEnglish()
    {
        static std::shared_ptr<l10n::TranslationService> service;
        if (service)
            return;
        static MemoryStore store = makeMemoryStore();
        service = std::make_shared<l10n::TranslationService>(l10n::translationFolderReader(l10n::bundledTranslationsFolder()),
                                                             store.store);
        waitTask(service->initialise(QStringLiteral("en_US")));
        AppLocalizations::install(service);
    }

    std::optional<QString> storedConfigJson() const
    {
        return data.memory.store->getString(QStringLiteral("current_config"));
    }
};

// Grabs the window as it stands after the pending events, for a look by eye.
inline bool saveShot(QQuickView& view, const QString& name)
{
    return saveWindowShot(view, QStringLiteral("/tmp/shots/cmdbar/") + name + QStringLiteral(".png"));
}

template <class T = QObject>
T* findNamed(QQuickView& view, const QString& name)
{
    return view.rootObject()->findChild<T*>(name);
}

} // namespace korvel::test
