#pragma once

#include "features/download_list/domain/download_list_geometry.h"
#include "features/download_list/presentation/download_deletion_service.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/download_list/presentation/download_opener.h"

#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

// What the downloads list's QML asks of C++: the rows, the keyboard focus,
// the batch selection, and every press on a row, sent to the shared commands.
class DownloadListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the host of the list")
    Q_PROPERTY(korvel::DownloadListItemModel* model READ model CONSTANT)
    Q_PROPERTY(QString focusedIdentity READ focusedIdentity NOTIFY focusChanged)
    Q_PROPERTY(int focusedIndex READ focusedIndex NOTIFY focusChanged)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY selectionChanged)
    Q_PROPERTY(int thumbnailWidth READ thumbnailWidth CONSTANT)
    Q_PROPERTY(int thumbnailHeight READ thumbnailHeight CONSTANT)
    Q_PROPERTY(int rowMinHeight READ rowMinHeight CONSTANT)
    Q_PROPERTY(int titleSize READ titleSize CONSTANT)
    Q_PROPERTY(int listCornerRadius READ listCornerRadius CONSTANT)
    Q_PROPERTY(bool opensPlaylists MEMBER m_opensPlaylists NOTIFY openersChanged)
    Q_PROPERTY(bool opensExecutions MEMBER m_opensExecutions NOTIFY openersChanged)

public:
    struct Deps {
        std::shared_ptr<DownloadListItemModel> model;
        std::shared_ptr<DownloadCommands> commands;
        std::shared_ptr<DownloadDeletionService> deletion;
        std::shared_ptr<DownloadOpener> opener;
        std::function<void()> cancelExtraction;
        bool deviceTransferAvailable = false;
        Brand brand = Brand::korvel;
    };

    explicit DownloadListController(Deps deps, QObject* parent = nullptr);

    DownloadListItemModel* model() const { return m_deps.model.get(); }
    QString focusedIdentity() const { return m_focused.value_or(QString()); }
    int focusedIndex() const { return m_focusedIndex.value_or(-1); }
    int selectionCount() const { return int(m_selection.size()); }
    const QSet<qint64>& selection() const { return m_selection; }
    int thumbnailWidth() const { return m_geometry.thumbnailWidth; }
    int thumbnailHeight() const { return m_geometry.thumbnailHeight; }
    int rowMinHeight() const { return m_geometry.rowMinHeight; }
    int titleSize() const { return m_geometry.titleSize; }
    int listCornerRadius() const { return m_geometry.listCornerRadius; }

    // Takes ids out of the selection (a new set, never changed in place).
    void deselect(const QSet<qint64>& ids);
    Q_INVOKABLE bool isSelected(qint64 id) const { return m_selection.contains(id); }
    Q_INVOKABLE void toggleSelection(int row);
    Q_INVOKABLE void focusRow(int row);
    // Keeps the focus on its item when rows move; drops it when the item left.
    Q_INVOKABLE void reconcileFocus();
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat, QObject* view);

    Q_INVOKABLE void tap(int row, QObject* view);
    Q_INVOKABLE void primary(int row, QObject* view);
    Q_INVOKABLE void openFolder(int row, QObject* view);
    Q_INVOKABLE void openFromThumbnail(int row, QObject* view);
    Q_INVOKABLE void cancelRow(int row);
    Q_INVOKABLE QVariantList menu(int row) const;
    Q_INVOKABLE void runMenuEntry(int row, const QString& kind, const QString& name, QObject* view);

Q_SIGNALS:
    void focusChanged();
    void selectionChanged();
    void openersChanged();
    void openPlaylistRequested(const QString& key);
    void openExecutionRequested(const QString& executionId);

private:
    void setFocus(std::optional<QString> identity, std::optional<int> index);
    void runAction(const DownloadEntity& download, DownloadContextMenuAction action, QObject* view);

    Deps m_deps;
    DownloadListRowGeometry m_geometry;
    std::optional<QString> m_focused;
    std::optional<int> m_focusedIndex;
    QSet<qint64> m_selection;
    bool m_opensPlaylists = false;
    bool m_opensExecutions = false;
};

} // namespace korvel
