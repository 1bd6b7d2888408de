#pragma once

#include "features/download_model/domain/entities/tiktok_catalog.h"
#include "features/download_model/domain/services/tiktok_download_options.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// One output box of the TikTok profile dialog, in the order they show.
struct TikTokProfileOutputBox {
    QString key;
    QString titleKey;
    QString subtitleKey;
    bool TikTokDownloadOptions::*option;
};

// The editing state of the TikTok download profile dialog, both forms: the
// outputs being chosen, the previewed post and what may be pressed.
class TikTokProfileDialogState final {
public:
    enum class Post { loading, failed, none, resolved };

    struct Form {
        // Apply stores the result as the profile (else the per-post form).
        bool persistAsProfile = true;
        // With a library folder on, the files go to the library collection destination.
        bool libraryFolderIsDestination = false;
        // A brand whose save location is its download destination, loaded first.
        bool usesLibraryFolders = false;
    };

    static const QList<TikTokProfileOutputBox>& outputBoxes();

    TikTokProfileDialogState(TikTokDownloadOptions initial, Form form);

    const TikTokDownloadOptions& draft() const { return m_draft; }
    const Form& form() const { return m_form; }

    // A change that would leave no output chosen is ignored; false then.
    bool setOutput(const QString& key, std::optional<bool> on);
    bool setCreateLibraryFolder(std::optional<bool> on);
    // A blank path changes nothing.
    bool chooseFolder(const QString& path);

    void startLoadingPost();
    void postLoaded(TikTokPostCatalog catalog);
    void postFailed();
    void destinationLoaded(std::optional<QString> destination);

    // False when something already applies or the destination is not ready.
    bool beginApplying();
    void endApplying() { m_applying = false; }

    bool applying() const { return m_applying; }
    bool destinationReady() const { return m_destinationReady; }
    bool saveLocationChosen() const { return m_saveLocationChosen; }
    bool canPress() const { return !m_applying && m_destinationReady; }
    Post post() const;
    const std::optional<TikTokPostCatalog>& catalog() const { return m_catalog; }

    // The draft's folder when set, else the application's download folder.
    QString effectiveSaveLocation(const QString& downloadFolder) const;
    // The last folder's name, "Downloads" for none; none while the destination loads.
    std::optional<QString> saveLocationLabel(const QString& downloadFolder) const;
    // Whether the summary names the library collection destination instead.
    bool savesToCollection() const;
    int chosenOutputCount() const;
    // The files the chosen outputs take of the previewed post; 0 without one.
    int selectedFileCount() const;
    // The outputs the post offers, in selector order of first appearance.
    QList<TikTokMediaSelector> offeredOutputs() const;

private:
    bool offers(TikTokMediaSelector selector) const;

    TikTokDownloadOptions m_draft;
    Form m_form;
    std::optional<TikTokPostCatalog> m_catalog;
    bool m_loadingCatalog = false;
    bool m_catalogFailed = false;
    bool m_applying = false;
    bool m_saveLocationChosen = false;
    bool m_destinationReady = true;
};

} // namespace korvel
