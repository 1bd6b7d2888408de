/*
 * Runs the edit panel from opening to export. begin() and selectTool() build the chosen tool's
 * panel from the stored configuration, and the panel's callback writes each change back through
 * edit(), so switching tools keeps the edits. An export works on its own copy of that
 * configuration and waits for the queue. Since the panel may close or reopen meanwhile, m_opening
 * and m_shown decide whether the answer is still shown.
 */
#include "features/player/presentation/quick_edit_state.h"

#include "core/errors/result.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/conversion/domain/conversion_job.h"

#include <QDir>
#include <stdexcept>

namespace korvel {

// The failure must hold an exception, because rethrowing a null pointer is undefined. Rethrowing
// lets the catch clauses tell the types apart; a refusal for videoRequired and any other exception
// end in the general key.
QString quickEditFailureKey(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ConversionAdmissionException& refused) {
        switch (refused.reason()) {
        case ConversionAdmissionReason::inputMissing: return QStringLiteral("converter.errors.batchInputMissing");
        case ConversionAdmissionReason::outputUnavailable: return QStringLiteral("converter.errors.outputUnavailable");
        case ConversionAdmissionReason::videoRequired: break;
        }
    } catch (...) {
    }
    return QStringLiteral("errors.unexpectedError");
}

namespace {

// Gives the raw message for the log; the user sees the translated key instead.
QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The parameters are taken by value, so the coroutine holds its own share of the queue until the
// adding ends, even if the panel state is destroyed first. An exception thrown directly by
// addToQueue also ends up in this task, where the awaiting side can catch it.
QCoro::Task<> queueConversion(std::shared_ptr<QuickEditQueue> queue, ConversionConfig config, QString input)
{
    auto adding = queue->addToQueue(std::move(config), std::move(input));
    co_await std::move(adding);
}

} // namespace

QuickEditState::QuickEditState(QuickEditServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    constexpr const char* owner = "QuickEditState";
    requiredPort(m_services.config, owner, "QuickEditConfigStore");
    requiredPort(m_services.queue, owner, "QuickEditQueue");
    requiredPort(m_services.window, owner, "PlayerHostWindow");
    requiredPort(m_services.ffmpegAvailable, owner, "ffmpeg availability");
    // canExport() reads this cell directly, so its change has to be passed on for QML to read the
    // property again.
    connect(m_services.ffmpegAvailable.get(), &StateNotifierBase::stateChanged, this,
            &QuickEditState::canExportChanged);
}

bool QuickEditState::showsCaptionControls(bool fullscreen, double availableWidth, bool rightToLeft) const
{
    return quickEditShowsCaptionControls(fullscreen, quickEditIsCompact(availableWidth), rightToLeft);
}

// Does not rebuild an existing panel: the trim track takes the new duration at the next begin() or
// selectTool(), so call this before begin().
void QuickEditState::setDownload(DownloadEntity download, std::function<QSize()> frameSize)
{
    m_download = std::move(download);
    m_frameSize = std::move(frameSize);
}

void QuickEditState::begin()
{
    ++m_opening;
    m_shown = true;
    m_tool = QuickEditTool::trim;
    makePanel();
}

void QuickEditState::end()
{
    // The new number makes an export still waiting for its answer stale. The panel and the stored
    // edits stay.
    ++m_opening;
    m_shown = false;
}

void QuickEditState::selectTool(int tool)
{
    // The number comes from QML, so it is checked before the cast. The check relies on trim being
    // the first enumerator and volume the last.
    if (tool < int(QuickEditTool::trim) || tool > int(QuickEditTool::volume))
        return;
    m_tool = QuickEditTool(tool);
    makePanel();
}

// Reads the whole configuration, changes a part and puts it back, so one tool's report leaves the
// other tools' settings as they were.
void QuickEditState::edit(const std::function<void(ConversionConfig&)>& change)
{
    ConversionConfig config = m_services.config->current();
    change(config);
    m_services.config->replace(std::move(config));
}

void QuickEditState::makePanel()
{
    // Deletion waits for the event loop, because QML or the panel itself may still be running code
    // that led here. The pointers are cleared at once, so the getters never return an outgoing
    // panel.
    for (QObject* panel : {static_cast<QObject*>(m_trim), static_cast<QObject*>(m_crop),
                           static_cast<QObject*>(m_adjustments), static_cast<QObject*>(m_volume)}) {
        if (panel)
            panel->deleteLater();
    }
    m_trim.clear();
    m_crop.clear();
    m_adjustments.clear();
    m_volume.clear();
    const ConversionConfig config = m_services.config->current();
    switch (m_tool) {
    case QuickEditTool::trim: {
        std::optional<qint64> durationMs;
        // The panel counts in milliseconds, so a duration of 90 becomes 90'000.
        if (m_download.duration)
            durationMs = *m_download.duration * 1000;
        // The panel is a child of this object and is deleted with it, which keeps the captured
        // pointer valid for its reports. Capturing the range by reference is enough, as edit()
        // runs the change before it returns.
        m_trim = new TrimPanelState(durationMs, config.trim, [this](std::optional<TrimRange> range) {
            edit([&range](ConversionConfig& edited) { edited.trim = range; });
        }, this);
        break;
    }
    case QuickEditTool::crop:
        m_crop = new CropPanelState(config.crop, [this](std::optional<CropConfig> crop) {
            edit([&crop](ConversionConfig& edited) { edited.crop = crop; });
        }, this);
        break;
    case QuickEditTool::adjust:
        // The values are matched by position, so their order must follow the members of Values.
        m_adjustments = new AdjustmentsPanelState({config.brightness, config.contrast, config.saturation, config.gamma},
                                                  [this](AdjustmentsPanelState::Values values) {
                                                      // All four are overwritten, so an empty one clears
                                                      // an earlier edit.
                                                      edit([&values](ConversionConfig& edited) {
                                                          edited.brightness = values.brightness;
                                                          edited.contrast = values.contrast;
                                                          edited.saturation = values.saturation;
                                                          edited.gamma = values.gamma;
                                                      });
                                                  },
                                                  this);
        break;
    case QuickEditTool::volume:
        m_volume = new VolumePanelState(config.volumeDb, [this](std::optional<double> gain) {
            edit([&gain](ConversionConfig& edited) { edited.volumeDb = gain; });
        }, this);
        break;
    }
    // Emitted last, since all the panel properties share this signal and are read again on it.
    // Selecting the current tool again also makes a new panel.
    Q_EMIT toolChanged();
}

void QuickEditState::exportEdit()
{
    detach(exportTask(), this);
}

QCoro::Task<> QuickEditState::exportTask()
{
    const QString input = QDir(m_download.savePath).filePath(m_download.filename);
    // A copy, so the crop adjusted below is not written back to the store and later edits do not
    // reach this job.
    ConversionConfig config = m_services.config->current();
    // The crop is drawn on a 1920×1080 frame; a smaller picture would make
    // ffmpeg refuse it, so the job gets it brought inside the real one.
    const QSize frame = m_frameSize ? m_frameSize() : QSize();
    // An unknown picture size leaves the crop unchanged.
    if (config.crop)
        config.crop = cropWithinFrame(*config.crop, frame.width(), frame.height());
    // Taken before the wait and compared after it. If the panel closes and reopens meanwhile, the
    // number has moved by two, so the answer is dropped although m_shown is true again.
    const quint64 opening = m_opening;
    const Lifetime life(this);
    auto adding = queueConversion(m_services.queue, std::move(config), input);
    // Turns a thrown refusal into a result, so the code below can log it and choose a message.
    const Caught<void> added = co_await caught(std::move(adding));
    if (added.isFailure()) {
        const std::exception_ptr failure = added.exceptionOrNull();
        // Logged even when the panel is gone; the text is built from local values and no member is
        // read.
        appLogger().warning(QStringLiteral("[PlayerEdit] Could not queue ") + input + QStringLiteral(": ")
                            + failureText(failure));
        // life comes first in the condition, because the members may be read only while this
        // object exists.
        if (life && m_shown && m_opening == opening)
            m_services.window->showError(AppLocalizations::tr(quickEditFailureKey(failure)));
        co_return;
    }
    // The job stays queued in this case; only the message and the close request are skipped.
    if (!life || !m_shown || m_opening != opening)
        co_return;
    m_services.window->showInfo(AppLocalizations::tr(QStringLiteral("converter.startConversion")));
    Q_EMIT closeRequested();
}

} // namespace korvel
