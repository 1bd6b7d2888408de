#pragma once

#include "core/errors/result.h"
#include "features/command_bar/presentation/command_bar_view_values.h"
#include "features/command_bar/presentation/dialog_host.h"
#include "features/command_bar/presentation/library_destination_placement.h"
#include "features/library/domain/library_collection.h"
#include "features/library/domain/library_destination_choice.h"

#include <QHash>
#include <QRectF>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <variant>

namespace korvel {

// The library as the popover lists it.
class LibraryDestinationListing {
public:
    virtual ~LibraryDestinationListing() = default;
    // True once the Library Root is confirmed, asking the user if needed.
    virtual QCoro::Task<bool> ensureRootConfirmed() = 0;
    virtual QCoro::Task<Result<QList<LibraryCollection>>> collections() = 0;
    virtual QString rootPath() const = 0;
    virtual QCoro::Task<Result<LibraryCollection>> createCollection(QString name, std::optional<QString> parentId) = 0;
};

// The library destination popover: the Library Root with the tree of
// collections under it, the breadcrumb of the current destination and, when
// allowed, a folder elsewhere on the computer. Loads the collections itself
// (again on retry) and ends with the tapped row or none.
class LibraryDestinationDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the location control")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString sectionLabel READ sectionLabel CONSTANT)
    Q_PROPERTY(QString loadFailedText READ loadFailedText CONSTANT)
    Q_PROPERTY(QString computerFolderLabel READ computerFolderLabel CONSTANT)
    Q_PROPERTY(QString newFolderLabel READ newFolderLabel CONSTANT)
    Q_PROPERTY(bool allowComputerFolder READ allowComputerFolder CONSTANT)
    Q_PROPERTY(bool computerFolderSelected READ computerFolderSelected CONSTANT)
    Q_PROPERTY(QString load READ loadName NOTIFY changed)
    Q_PROPERTY(QList<korvel::LibraryDestinationEntry> entries READ entries NOTIFY changed)
    Q_PROPERTY(int collectionRows READ collectionRows NOTIFY changed)
    Q_PROPERTY(qreal treeArea READ treeArea NOTIFY changed)
    Q_PROPERTY(QString breadcrumb READ breadcrumb NOTIFY changed)
public:
    // `view` carries the new folder's name dialog.
    LibraryDestinationDialogModel(QPointer<QObject> view, std::shared_ptr<LibraryDestinationListing> listing,
                                  bool hasOwnFolder,
                                  std::optional<QString> currentCollectionId, bool allowComputerFolder,
                                  std::optional<QRectF> anchor, QObject* parent = nullptr);

    QString title() const;
    QString sectionLabel() const;
    QString loadFailedText() const;
    QString computerFolderLabel() const;
    QString newFolderLabel() const;
    bool allowComputerFolder() const { return m_allowComputerFolder; }
    bool computerFolderSelected() const { return m_hasOwnFolder; }
    LibraryDestinationLoad loadState() const { return m_load; }
    QString loadName() const;
    // The root row first, then, while the root is expanded, the collections
    // shown under it in tree order.
    QList<LibraryDestinationEntry> entries() const { return m_rows; }
    int collectionRows() const { return m_rows.size() - 1; }
    qreal treeArea() const { return libraryDestinationTreeArea(m_load, m_rows.size()); }
    QString breadcrumb() const;
    const std::optional<LibraryDestinationChoice>& result() const { return m_result; }

    // The popover's rectangle in a window of that size; `treeArea` is passed
    // so that a binding follows it.
    Q_INVOKABLE QRectF placement(qreal windowWidth, qreal windowHeight, qreal treeArea) const;
    Q_INVOKABLE void toggle(int row);
    Q_INVOKABLE void choose(int row);
    Q_INVOKABLE void chooseComputerFolder();
    Q_INVOKABLE void retry();
    // Asks a name and makes the folder under the current destination;
    // made, it is the answer.
    Q_INVOKABLE void createFolder();

Q_SIGNALS:
    void changed();
    void failed(const QString& message);

private:
    QCoro::Task<> loadCollections();
    QCoro::Task<> createFolderFlow();
    // The new folder's parent's depth, or the failure's text.
    std::variant<int, QString> parentDepth(const std::optional<QString>& parent) const;
    void showTree(const QList<LibraryCollection>& collections);
    void rebuildRows();
    // The selected collection and its ancestors, nearest first, stopping at
    // a missing parent or a repeated id.
    QStringList selectedPath() const;
    void finishWith(LibraryDestinationChoice choice);

    QPointer<QObject> m_view;
    std::shared_ptr<LibraryDestinationListing> m_listing;
    QString m_rootPath;
    bool m_hasOwnFolder;
    std::optional<QString> m_selectedId;
    bool m_allowComputerFolder;
    std::optional<QRectF> m_anchor;
    LibraryDestinationLoad m_load = LibraryDestinationLoad::loading;
    bool m_rootExpanded = true;
    QSet<QString> m_expanded;
    QHash<QString, LibraryCollection> m_byId;
    struct TreeNode {
        QString id;
        int depth = 0;
        QList<int> children;
    };
    QList<TreeNode> m_nodes;
    QList<int> m_topLevel;
    QList<LibraryDestinationEntry> m_rows;
    std::optional<LibraryDestinationChoice> m_result;
};

// Makes sure the Library Root is confirmed (none when it is not, or the view
// has gone), then shows the popover under `anchor` (centred without one).
// Throws std::invalid_argument without a library.
QCoro::Task<std::optional<LibraryDestinationChoice>>
showLibraryDestinationDialog(QPointer<QObject> view, std::shared_ptr<LibraryDestinationListing> library,
                             bool hasOwnFolder, std::optional<QString> currentCollectionId,
                             bool allowComputerFolder = true, std::optional<QRectF> anchor = {});

} // namespace korvel
