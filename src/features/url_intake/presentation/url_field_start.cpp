#include "features/url_intake/presentation/url_field_start.h"

#include "core/config/brand_config.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/url/validators.h"
#include "features/url_intake/presentation/hero_auto_start_submission.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

UrlFieldStart::UrlFieldStart(RoadPorts ports, std::shared_ptr<IntakePrompter> prompter, UrlField& field,
                             const UrlClassifierService& classifier, StartChecks& checks,
                             SourceDispatch& dispatch, SingleUrlRoad& single, Lifetime flow, QObject* parent)
    : QObject(parent)
    , m_ports(std::move(ports))
    , m_prompter(std::move(prompter))
    , m_field(field)
    , m_classifier(classifier)
    , m_checks(checks)
    , m_dispatch(dispatch)
    , m_single(single)
    , m_flow(std::move(flow)) {}

QCoro::Task<> UrlFieldStart::start() {
    // Built outside any coroutine body; the admission keeps both alive while it runs.
    auto onChanged = [this] { Q_EMIT busyChanged(); };
    auto action = [this]() -> QCoro::Task<> { return run(); };
    return m_admission.run(std::move(action), std::move(onChanged));
}

QCoro::Task<> UrlFieldStart::run() {
    if (!m_flow) {
        logDroppedByDisposedFlow(u"Header start"_s);
        co_return;
    }
    const Lifetime life(this);
    if (m_field.text().trimmed().isEmpty()) {
        auto reading = m_prompter->readClipboardText();
        const std::optional<QString> pasted = co_await std::move(reading);
        if (!life || !m_flow) {
            co_return;
        }
        const QString normalized = Validators::normalizeDownloadableInput(pasted.value_or(QString()));
        if (normalized.isEmpty()) {
            m_prompter->requestUrlAttention();
            co_return;
        }
        m_field.setText(normalized);
    }
    // Judged once, after any paste: the checks, the hand-over and the
    // single-URL road take the same classification.
    const ClassifiedLink input = classifyLink(m_field.text(), m_classifier);
    std::optional<QString> admittedFolder;
    if (!hasForeignScheme(input.link) && isSingleLink(input.kind())) {
        if (m_checks.refuseOverlongLink(input, false)) {
            co_return;
        }
        // A library brand saves into its library, which has checks of its own.
        if (!m_ports.library) {
            auto admitting = m_checks.admitSaveFolder();
            admittedFolder = co_await std::move(admitting);
            if (!life || !admittedFolder) {
                co_return;
            }
        }
    }
    const bool handsOver = BrandConfig::current().handsHeaderLinksToSourceExecution();
    const bool manual = m_ports.settings->activePreset().useManualMode;
    std::optional<QString> libraryFolder;
    if (m_ports.library && !manual) {
        auto reading = m_checks.readLibraryDownloadDestination();
        libraryFolder = co_await std::move(reading);
        if (!life || !libraryFolder) {
            co_return;
        }
    }
    if (handsOver) {
        auto handing = handOverToSourceExecution(input, libraryFolder, admittedFolder);
        const bool handedOver = co_await std::move(handing);
        if (!life || handedOver) {
            co_return;
        }
    }
    StartDownloadOptions options;
    options.deferPlaylistPrimaryAnalysis = handsOver && !manual;
    options.classified = input;
    auto starting = m_single.start(std::move(options));
    co_await std::move(starting);
}

QCoro::Task<bool> UrlFieldStart::handOverToSourceExecution(ClassifiedLink input,
                                                           std::optional<QString> libraryFolder,
                                                           std::optional<QString> admittedFolder) {
    // Where no execution service stores executions (a host built without them), single media takes the ordinary download flow.
    if (!m_dispatch.acceptsExecutions()) {
        co_return false;
    }
    const SettingsState settings = m_ports.settings->settings();
    const ActivePresetState preset = m_ports.settings->activePreset();
    TikTokDownloadOptions options = m_ports.settings->tiktokDownloadProfile().value_or(TikTokDownloadOptions{});
    if (libraryFolder) {
        options.saveLocation = libraryFolder;
    }
    // The execution keeps the folder it was handed: a later change of the
    // setting does not move a start that waits in its queue.
    const QString folder = libraryFolder ? *libraryFolder : admittedFolder.value_or(settings.downloadPath);
    const std::optional<SourceBrowseDownloadSubmission> submission =
        heroAutoStartSubmission(input.link, input.hint, folder, preset, options);
    if (!submission) {
        co_return false;
    }
    auto accepting = m_dispatch.acceptHeroSubmission(*submission, input.link);
    co_await std::move(accepting);
    co_return true;
}

} // namespace korvel
