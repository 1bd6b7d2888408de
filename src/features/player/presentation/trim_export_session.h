#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/player/domain/video_trimmer.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

class DesktopFiles;

// The trim export dialog's state: the mode choice, the running export with
// its progress, and its end, the new file or a failure to retry.
class TrimExportSession final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the video player")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool precise READ precise WRITE setPrecise NOTIFY preciseChanged)
    Q_PROPERTY(QString fromText READ fromText CONSTANT)
    Q_PROPERTY(QString toText READ toText CONSTANT)
    Q_PROPERTY(QString lengthText READ lengthText CONSTANT)
    // "Clip (trimmed).mp4": the name before any number that keeps it unique.
    Q_PROPERTY(QString previewName READ previewName CONSTANT)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(int percent READ percent NOTIFY progressChanged)
    Q_PROPERTY(QString processedText READ processedText NOTIFY progressChanged)
    // The new file's name without its folder; empty while unknown.
    Q_PROPERTY(QString outputName READ outputName NOTIFY stateChanged)
public:
    // Upper case, as the dialog names them.
    enum class State { Idle, Exporting, Completed, Error };
    Q_ENUM(State)

    struct Inputs {
        DownloadEntity download;
        qint64 startMs = 0;
        qint64 endMs = 0;
        // Both required.
        std::shared_ptr<VideoTrimmer> trim;
        std::shared_ptr<DesktopFiles> desktop;
    };
    explicit TrimExportSession(Inputs inputs, QObject* parent = nullptr);
    // A dialog that goes away stops its export.
    ~TrimExportSession() override;

    State state() const { return m_state; }
    bool precise() const { return m_mode == TrimMode::precise; }
    void setPrecise(bool precise);
    QString fromText() const { return trimTimestamp(m_inputs.startMs); }
    QString toText() const { return trimTimestamp(m_inputs.endMs); }
    QString lengthText() const { return trimTimestamp(m_inputs.endMs - m_inputs.startMs); }
    QString previewName() const;
    double progress() const { return m_progress; }
    int percent() const { return int(m_progress * 100); }
    QString processedText() const { return trimTimestamp(m_processedMs); }
    QString outputName() const;
    std::optional<QString> outputPath() const { return m_outputPath; }

    Q_INVOKABLE void startExport();
    Q_INVOKABLE void cancelExport();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void showInFolder();
    // Cancel, close or done; ignored while the export runs.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void stateChanged();
    void preciseChanged();
    void progressChanged();
    // The dialog goes: dismissed, or the export was cancelled.
    void closed();

private:
    QCoro::Task<> exportTask();
    void follow(const TrimProgress& step);
    void setState(State state);

    Inputs m_inputs;
    TrimMode m_mode = TrimMode::fast;
    State m_state = State::Idle;
    double m_progress = 0;
    qint64 m_processedMs = 0;
    std::optional<QString> m_outputPath;
    bool m_closed = false;
};

} // namespace korvel
