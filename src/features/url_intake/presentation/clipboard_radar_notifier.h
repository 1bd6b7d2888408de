#pragma once

#include "core/providers/provider.h"
#include "core/providers/state_notifier.h"
#include "features/download_model/domain/entities/video_preview.h"
#include "features/url_intake/domain/clipboard_radar_preview.h"
#include "features/download_submission/domain/preview_resolver.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class ClipboardMonitorService;

// What the clipboard radar shows of the last copied media URL.
class ClipboardRadarState {
    Q_GADGET
    Q_PROPERTY(bool autoDetectionEnabled MEMBER autoDetectionEnabled)
    Q_PROPERTY(QString clipboardText READ clipboardTextOrEmpty)
    Q_PROPERTY(QString url READ urlOrEmpty)
    Q_PROPERTY(QString platformLabel READ platformLabelOrEmpty)
    Q_PROPERTY(QString previewTitle READ previewTitle)
    Q_PROPERTY(QString previewThumbnail READ previewThumbnail)
    Q_PROPERTY(bool isLoading MEMBER isLoading)
    Q_PROPERTY(bool previewUnavailable MEMBER previewUnavailable)
    Q_PROPERTY(bool startFailed MEMBER startFailed)
    Q_PROPERTY(bool hasRichInfo READ hasRichInfo)

public:
    bool autoDetectionEnabled = false;
    std::optional<QString> clipboardText;
    std::optional<QString> url;
    std::optional<QString> platformLabel;
    std::optional<VideoPreview> preview;
    bool isLoading = false;
    bool previewUnavailable = false;
    bool startFailed = false;

    static ClipboardRadarState empty(bool autoDetectionEnabled);
    bool hasRichInfo() const;
    QString clipboardTextOrEmpty() const { return clipboardText.value_or(QString()); }
    QString urlOrEmpty() const { return url.value_or(QString()); }
    QString platformLabelOrEmpty() const { return platformLabel.value_or(QString()); }
    QString previewTitle() const;
    QString previewThumbnail() const;
    bool operator==(const ClipboardRadarState&) const = default;
};

// Watches the clipboard while automatic detection is on and loads a light
// preview of a copied media URL, so the home screen can show it before the
// user pastes. Only the newest preview request ever publishes.
class ClipboardRadarNotifier final : public StateNotifier<ClipboardRadarState>, public ClipboardRadarPreview {
    Q_OBJECT
    Q_PROPERTY(korvel::ClipboardRadarState state READ state NOTIFY stateChanged)
public:
    using PersistDisabled = std::function<QCoro::Task<>()>;

    // A missing preview resolver throws std::invalid_argument naming it.
    ClipboardRadarNotifier(std::shared_ptr<ClipboardMonitorService> monitor, std::shared_ptr<PreviewResolver> previews,
                           PersistDisabled persistDisabled, QObject* parent = nullptr);
    ~ClipboardRadarNotifier() override;

    // Acquiring and releasing the monitor are immediate, so switching is too.
    void setEnabled(bool enabled);
    Q_INVOKABLE void previewUrl(const QString& text);
    Q_INVOKABLE void dismiss();
    // Stops the radar for good; later calls do nothing.
    void shutdown();
    std::optional<VideoPreview> shownPreview() const override;

    // The label of a URL's site: a known site's name, else the site's own name.
    static QString detectPlatform(const QString& text);

private:
    void handleUrl(const QString& url);
    void handleClipboardText(const QString& text);
    QCoro::Task<> loadPreview(QString text, quint64 generation);
    bool acceptsPreviewResult(const QString& text, quint64 generation) const;
    void publishLoaded(const QString& text, std::optional<VideoPreview> preview);

    std::shared_ptr<ClipboardMonitorService> m_monitor;
    std::shared_ptr<PreviewResolver> m_previews;
    PersistDisabled m_persistDisabled;
    QMetaObject::Connection m_textSubscription;
    QMetaObject::Connection m_urlSubscription;
    bool m_autoDetectionEnabled = false;
    bool m_isShutDown = false;
    quint64 m_generation = 0;
};

// Follows the setting "settings_auto_clipboard_detection" and previews copied
// media URLs; defined with the intake's other providers.
extern const Provider<ClipboardRadarNotifier> clipboardRadarProvider;

} // namespace korvel
