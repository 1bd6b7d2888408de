/*
 * Runs a trim export as a small state machine: Idle, Exporting, then Completed or Error, or Idle
 * again with the session closed after a cancel. startExport() detaches exportTask(), whose
 * listener hands the trimmer's steps to follow(), and follow() sets the state in which the run
 * ends. Once m_closed is set, later steps are dropped and no new export starts.
 */
#include "features/player/presentation/trim_export_session.h"

#include "core/logging/app_logger.h"
#include "core/platform/desktop/desktop_files.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"

#include <QFileInfo>
#include <QPointer>

namespace korvel {

TrimExportSession::TrimExportSession(Inputs inputs, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
{
    requiredPort(m_inputs.trim, "TrimExportSession", "VideoTrimmer");
    requiredPort(m_inputs.desktop, "TrimExportSession", "DesktopFiles");
}

TrimExportSession::~TrimExportSession()
{
    // Set before cancel(), so that a step reported from within that call is dropped and sends no
    // signal from an object being destroyed.
    m_closed = true;
    if (m_state == State::Exporting)
        m_inputs.trim->cancel();
}

void TrimExportSession::setPrecise(bool precise)
{
    const TrimMode mode = precise ? TrimMode::precise : TrimMode::fast;
    // The mode is fixed outside Idle, so what the dialog shows matches the mode the export was
    // started with.
    if (m_mode == mode || m_state != State::Idle)
        return;
    m_mode = mode;
    Q_EMIT preciseChanged();
}

QString TrimExportSession::previewName() const
{
    return m_inputs.download.filenameWithoutExtension() + QStringLiteral(" (trimmed)")
           + m_inputs.download.fileExtension();
}

QString TrimExportSession::outputName() const { return m_outputPath ? QFileInfo(*m_outputPath).fileName() : QString(); }

void TrimExportSession::setState(State state)
{
    m_state = state;
    Q_EMIT stateChanged();
}

void TrimExportSession::startExport()
{
    if (m_state != State::Idle || m_closed)
        return;
    // What a failed run left behind is cleared before the state changes, so the dialog enters
    // Exporting at zero.
    m_progress = 0;
    m_processedMs = 0;
    m_outputPath.reset();
    Q_EMIT progressChanged();
    setState(State::Exporting);
    detach(exportTask(), this);
}

QCoro::Task<> TrimExportSession::exportTask()
{
    const Lifetime life(this);
    // This copy keeps the trimmer alive through the wait, even if the session and its inputs go
    // first.
    const std::shared_ptr<VideoTrimmer> trim = m_inputs.trim;
    // The last step also arrives as the answer; only the listener follows steps.
    const auto onStep = [this, life](const TrimProgress& step) {
        // life comes first, because m_closed must not be read from a destroyed session.
        if (life && !m_closed)
            follow(step);
    };
    auto running = trim->run(m_inputs.download, m_inputs.startMs, m_inputs.endMs, m_mode, onStep);
    co_await std::move(running);
}

void TrimExportSession::follow(const TrimProgress& step)
{
    using Status = TrimProgress::Status;
    switch (step.status) {
    case Status::starting: return;
    case Status::processing:
        m_progress = step.progress;
        m_processedMs = step.processedMs;
        Q_EMIT progressChanged();
        return;
    case Status::completed:
        // The path must be in place before setState(), since outputName is announced through
        // stateChanged.
        m_outputPath = step.outputPath;
        // Fills the bar even when the last processing step stopped short of 1.
        m_progress = 1;
        Q_EMIT progressChanged();
        setState(State::Completed);
        return;
    case Status::error:
        appLogger().warning(QStringLiteral("Trim export failed: ") + step.error.value_or(QString()));
        setState(State::Error);
        return;
    case Status::cancelled:
        // Set before the signals, so a listener that calls startExport() on seeing Idle starts
        // nothing.
        m_closed = true;
        setState(State::Idle);
        Q_EMIT closed();
        return;
    }
}

void TrimExportSession::cancelExport()
{
    // Only asks the trimmer to stop; the state changes when the cancelled step reaches follow().
    if (m_state == State::Exporting)
        m_inputs.trim->cancel();
}

void TrimExportSession::retry()
{
    // Goes back to the mode choice and starts nothing; startExport() has to be called again.
    if (m_state == State::Error)
        setState(State::Idle);
}

void TrimExportSession::showInFolder()
{
    // The file selected in the file manager, without waiting for it.
    if (m_outputPath)
        detach(m_inputs.desktop->reveal(*m_outputPath), this);
}

void TrimExportSession::dismiss()
{
    if (m_state == State::Exporting || m_closed)
        return;
    m_closed = true;
    Q_EMIT closed();
}

} // namespace korvel
