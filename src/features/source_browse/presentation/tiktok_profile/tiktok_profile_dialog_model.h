#pragma once

#include "features/command_bar/presentation/dialog_host.h"
#include "features/source_browse/presentation/tiktok_profile/tiktok_profile_dialog_state.h"
#include "features/source_browse/presentation/tiktok_profile/tiktok_profile_dialog_values.h"

#include <QtQml/qqmlregistration.h>
#include <functional>

namespace korvel {

// What the TikTok profile dialog reaches outside itself.
struct TikTokProfileDialogPorts {
    // The post's outputs, through the route captured as the dialog opened.
    std::function<QCoro::Task<TikTokPostCatalog>(QString url)> loadPost;
    // The folder chooser at an existing folder; none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString start)> pickFolder;
    // Stores the options as the profile; empty in the per-post form.
    std::function<QCoro::Task<>(TikTokDownloadOptions)> applyProfile;
    // The application's download folder.
    std::function<QString()> downloadFolder;
    // Library-folder brands: the download destination, its commit and the
    // label of the library collection destination.
    std::function<QCoro::Task<std::optional<QString>>()> loadDestination;
    std::function<QCoro::Task<>(QString)> commitDestination;
    std::function<QString()> collectionDestinationLabel;
    std::function<void(QString key)> errorToast;
    std::function<QString(QString key)> tr;
    // The plural text of a key with its "count" parameter filled in.
    std::function<QString(QString key, qint64 count)> trPlural;
};

// The TikTok download profile dialog in its profile or per-post form: it
// ends with the edited options through Apply or Download, else with none.
class TikTokProfileDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through TikTokProfileDialogModel::show")
    Q_PROPERTY(korvel::TikTokProfileView view READ view NOTIFY changed)
public:
    TikTokProfileDialogModel(TikTokDownloadOptions initial, TikTokProfileDialogState::Form form,
                             std::optional<QString> url, TikTokProfileDialogPorts ports, QObject* parent = nullptr);

    static QCoro::Task<std::optional<TikTokDownloadOptions>> show(QPointer<QObject> context,
                                                                  TikTokDownloadOptions initial,
                                                                  TikTokProfileDialogState::Form form,
                                                                  std::optional<QString> url,
                                                                  TikTokProfileDialogPorts ports);

    const TikTokProfileDialogState& state() const { return m_state; }
    const std::optional<TikTokDownloadOptions>& result() const { return m_result; }
    TikTokProfileView view() const;

    // The dialog is on screen: the destination and the post start loading.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void setOutput(const QString& key, bool on);
    Q_INVOKABLE void setCreateLibraryFolder(bool on);
    Q_INVOKABLE void chooseFolder();
    Q_INVOKABLE void confirm();
    // Cancel and the close button; ignored while applying.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> loadPost(QString url);
    QCoro::Task<> loadDestination();
    QCoro::Task<> pickFolder();
    QCoro::Task<> apply();
    bool open() const { return !isFinished(); }
    QString text(const QString& key) const;
    QList<TikTokProfileOffered> offeredRows() const;

    TikTokProfileDialogState m_state;
    std::optional<QString> m_url;
    TikTokProfileDialogPorts m_ports;
    std::optional<TikTokDownloadOptions> m_result;
    bool m_begun = false;
};

} // namespace korvel
