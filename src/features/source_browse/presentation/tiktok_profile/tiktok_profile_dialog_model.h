/*
 * Backs the TikTok download options dialog for QML. Edits live in one TikTokProfileDialogState,
 * the page reads them back as a single TikTokProfileView value, and work outside the dialog goes
 * through the injected ports. Loading the post, loading the destination, picking a folder and
 * applying are separate coroutines, so the page can keep calling in while one is suspended. The
 * outcome is an optional set of options, where an empty one means the dialog ended without a
 * choice.
 */
#pragma once

#include "features/command_bar/presentation/dialog_host.h"
#include "features/source_browse/presentation/tiktok_profile/tiktok_profile_dialog_state.h"
#include "features/source_browse/presentation/tiktok_profile/tiktok_profile_dialog_values.h"
#include "features/source_browse/presentation/tiktok_profile/tiktok_library_destination.h"
#include "features/source_browse/presentation/tiktok_profile/tiktok_post_preview.h"
#include "features/source_browse/presentation/tiktok_profile/tiktok_profile_folders.h"
#include "features/source_browse/presentation/tiktok_profile/tiktok_profile_messages.h"
#include "features/source_browse/presentation/tiktok_profile/tiktok_profile_store.h"

#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

// What the TikTok profile dialog reaches outside itself; each one is required.
struct TikTokProfileDialogPorts {
    std::shared_ptr<TikTokPostPreview> preview;
    std::shared_ptr<TikTokProfileFolders> folders;
    std::shared_ptr<TikTokProfileStore> profile;
    std::shared_ptr<TikTokLibraryDestination> library;
    std::shared_ptr<TikTokProfileMessages> messages;
};

// The TikTok download profile dialog in its profile or per-post form: it
// ends with the edited options through Apply or Download, else with none.
class TikTokProfileDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through TikTokProfileDialogModel::show")
    Q_PROPERTY(korvel::TikTokProfileView view READ view NOTIFY changed)
public:
    // The url is optional because the dialog can be opened without a post to preview.
    TikTokProfileDialogModel(TikTokDownloadOptions initial, TikTokProfileDialogState::Form form,
                             std::optional<QString> url, TikTokProfileDialogPorts ports, QObject* parent = nullptr);

    // The context is a QPointer, which turns null if the object is destroyed, so it can still be
    // tested after a suspension. The remaining arguments are taken by value and therefore live in
    // the coroutine frame.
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
    // Sole notifier of the view property: QML rereads the whole view on it, so a state change
    // stays invisible on the page until this is emitted.
    void changed();

private:
    // Takes the url by value because a coroutine copies its parameters into its frame; a reference
    // could dangle after the first suspension.
    QCoro::Task<> loadPost(QString url);
    QCoro::Task<> loadDestination();
    QCoro::Task<> pickFolder();
    QCoro::Task<> apply();
    // Lets a coroutine that resumes late find out whether the dialog has finished in the meantime.
    bool open() const { return !isFinished(); }
    QString text(const QString& key) const;
    QList<TikTokProfileOffered> offeredRows() const;

    TikTokProfileDialogState m_state;
    std::optional<QString> m_url;
    TikTokProfileDialogPorts m_ports;
    // Stays empty unless the dialog ends with options.
    std::optional<TikTokDownloadOptions> m_result;
    bool m_begun = false;
};

} // namespace korvel
