#pragma once

#include "core/errors/app_exception.h"
#include "features/library/domain/library_collection.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace korvel {

class DatabaseWatchBase;
class LibraryCollectionFeed;
class PreferenceStore;

// The collection new downloads go to by default (none: the Library Root),
// kept in the preference store, and the label the intake shows for it.
class DownloadCollectionDestinationNotifier final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString collectionId READ collectionIdText NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)

public:
    static const QString preferenceKey;

    struct Deps {
        std::shared_ptr<PreferenceStore> store;
        // The collections the label follows.
        std::shared_ptr<LibraryCollectionFeed> collections;
        QString libraryRoot;
        TextLookup tr;
    };
    explicit DownloadCollectionDestinationNotifier(Deps deps, QObject* parent = nullptr);
    ~DownloadCollectionDestinationNotifier() override;

    const std::optional<QString>& collectionId() const { return m_collectionId; }
    QString collectionIdText() const { return m_collectionId.value_or(QString()); }
    QString label() const;

    // Stores the choice, then holds it; a refused write reloads the store,
    // keeps the old choice and throws StateError "Could not save the download destination".
    QCoro::Task<> commit(std::optional<QString> collectionId);

    // The last segment of the root folder, or the whole path when it has none.
    static QString rootLabel(const QString& root);

Q_SIGNALS:
    void changed();

private:
    enum class CollectionsState { loading, loaded, failed };

    Deps m_deps;
    std::optional<QString> m_collectionId;
    CollectionsState m_collectionsState = CollectionsState::loading;
    QList<LibraryCollection> m_collections;
    std::shared_ptr<DatabaseWatchBase> m_watch;
};

} // namespace korvel
