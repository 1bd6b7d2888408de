#pragma once

#include "core/database/query_records.h"
#include "core/errors/app_exception.h"
#include "core/ui/dialog_model.h"
#include "features/library/domain/library_collection.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace korvel {

class LibraryOrganizationScope;
class LibraryRepository;
class UserPlaylistAdditions;

// A collection's path of names from the top, " / " between them. A parent
// missing from the list ends the walk, and so does a parent met twice.
QString collectionPathLabel(const LibraryCollection& collection, const QList<LibraryCollection>& all);

// Switches the organisation suggestions off for the playlists after this one.
class OrganizationSuggestionsSwitch {
public:
    virtual ~OrganizationSuggestionsSwitch() = default;
    virtual QCoro::Task<> turnOff() = 0;
};

// Where the downloads of one playlist go: a collection (none, a new top-level
// one or an existing one) and a user playlist (none, new or existing). A
// choice is "none", "new" or "existing:" and the id. Continue checks the
// names, switches the suggestions off when asked, then ends with the scope;
// an error leaves everything as it was.
class PlaylistOrganizationDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the playlist download flow")
    Q_PROPERTY(int alreadyDownloaded READ alreadyDownloaded CONSTANT)
    Q_PROPERTY(QVariantList collectionEntries READ collectionEntries CONSTANT)
    Q_PROPERTY(QVariantList playlistEntries READ playlistEntries CONSTANT)
    Q_PROPERTY(QString collectionChoice READ collectionChoice WRITE chooseCollection NOTIFY changed)
    Q_PROPERTY(QString playlistChoice READ playlistChoice WRITE choosePlaylist NOTIFY changed)
    Q_PROPERTY(QString collectionName READ collectionName WRITE setCollectionName NOTIFY changed)
    Q_PROPERTY(QString playlistName READ playlistName WRITE setPlaylistName NOTIFY changed)
    Q_PROPERTY(bool disableSuggestions READ disableSuggestions WRITE setDisableSuggestions NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    struct Contents {
        QString playlistTitle;
        int alreadyDownloaded = 0;
        QList<LibraryCollection> collections;
        // Most recently updated first.
        QList<UserPlaylistSummary> playlists;
        std::shared_ptr<OrganizationSuggestionsSwitch> suggestions;
        TextLookup tr;
    };

    explicit PlaylistOrganizationDialogModel(Contents contents);

    int alreadyDownloaded() const { return m_contents.alreadyDownloaded; }
    QVariantList collectionEntries() const { return m_collectionEntries; }
    QVariantList playlistEntries() const { return m_playlistEntries; }
    QString collectionChoice() const { return m_collectionChoice; }
    QString playlistChoice() const { return m_playlistChoice; }
    QString collectionName() const { return m_collectionName; }
    QString playlistName() const { return m_playlistName; }
    bool disableSuggestions() const { return m_disableSuggestions; }
    QString errorText() const { return m_errorText; }
    bool busy() const { return m_busy; }

    void chooseCollection(const QString& choice);
    void choosePlaylist(const QString& choice);
    void setCollectionName(const QString& name);
    void setPlaylistName(const QString& name);
    void setDisableSuggestions(bool on);
    Q_INVOKABLE void proceed();

    // What continue ended with; none after a cancel.
    std::shared_ptr<LibraryOrganizationScope> scope() const { return m_scope; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> proceedTask();
    // The scope of the current choices; throws with the text to show.
    std::shared_ptr<LibraryOrganizationScope> chosenScope() const;
    void setError(QString text);

    Contents m_contents;
    QVariantList m_collectionEntries;
    QVariantList m_playlistEntries;
    QString m_collectionChoice;
    QString m_playlistChoice;
    QString m_collectionName;
    QString m_playlistName;
    bool m_disableSuggestions = false;
    QString m_errorText;
    bool m_busy = false;
    std::shared_ptr<LibraryOrganizationScope> m_scope;
};

// What the dialog reads before it shows.
struct PlaylistOrganizationSources {
    std::shared_ptr<LibraryRepository> library;
    std::shared_ptr<UserPlaylistAdditions> playlists;
    std::shared_ptr<OrganizationSuggestionsSwitch> suggestions;
    TextLookup tr;
};

// Reads the collections and the user playlists (a failed read is an empty
// list), then asks over the window of `context`. None when cancelled or when
// `context` went away meanwhile.
QCoro::Task<std::shared_ptr<LibraryOrganizationScope>>
showPlaylistOrganizationDialog(QPointer<QObject> context, PlaylistOrganizationSources sources, int alreadyDownloaded,
                               QString playlistTitle);

} // namespace korvel
