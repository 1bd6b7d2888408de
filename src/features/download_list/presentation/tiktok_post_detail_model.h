#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "features/download_list/domain/download_list_item.h"
#include "features/download_list/presentation/download_list_controller.h"
#include "features/download_list/presentation/photo_thumbnail_backfill.h"
#include "features/download_list/presentation/tiktok_post_menu_entry.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

// The TikTok post view that takes the list's place while a post is open:
// its header texts, its outputs as ordinary rows, the header menu and the
// footer's select-all over the post's own ids.
class TikTokPostDetailModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the host of the post")
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString groupId READ groupId NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString backLabel READ backLabel NOTIFY changed)
    Q_PROPERTY(QString fileCountText READ fileCountText NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canOpenFolder READ canOpenFolder NOTIFY changed)
    // 0 none, 1 some, 2 all of the post's outputs selected.
    Q_PROPERTY(int selectAllState READ selectAllState NOTIFY selectionChanged)
    Q_PROPERTY(korvel::DownloadListController* list READ list CONSTANT)

public:
    struct Deps {
        std::shared_ptr<DownloadListController> list;
        std::shared_ptr<DownloadListItemModel> model;
        std::shared_ptr<DownloadCommandTarget> target;
        std::shared_ptr<DownloadCommands> commands;
        std::shared_ptr<DownloadOpener> opener;
        DownloadFeedback feedback;
        std::shared_ptr<PhotoThumbnailBackfill> backfill;
        // Called by the back control; without it the control is disabled.
        std::function<void()> onBack;
    };

    explicit TikTokPostDetailModel(Deps deps, QObject* parent = nullptr);

    // Opens the post; `backLabel` names where back leads ("History" without one).
    void show(const GroupedItem& post, const QString& backLabel = {});
    void close();
    // The post's outputs as the live downloads now stand.
    void refresh(const DownloadRecords& allDownloads);

    bool isOpen() const { return m_post.has_value(); }
    QString groupId() const { return m_post ? m_post->groupId : QString(); }
    QString title() const;
    QString description() const;
    QString backLabel() const;
    QString fileCountText() const;
    bool canGoBack() const { return bool(m_deps.onBack); }
    bool canOpenFolder() const;
    int selectAllState() const;
    DownloadListController* list() const { return m_deps.list.get(); }
    const QList<DownloadEntity>& ordered() const { return m_ordered; }

    Q_INVOKABLE void back();
    Q_INVOKABLE QList<korvel::TikTokPostMenuEntry> menu() const;
    Q_INVOKABLE void runMenuEntry(const QString& name, QObject* view);
    Q_INVOKABLE void openFolder(QObject* view);
    Q_INVOKABLE void toggleSelectAll();
    QCoro::Task<> retryFailed(QPointer<QObject> view);

Q_SIGNALS:
    void changed();
    void selectionChanged();

private:
    void setOutputs(QList<DownloadEntity> downloads);
    QSet<qint64> postIds() const;

    Deps m_deps;
    std::optional<GroupedItem> m_post;
    QString m_backLabel;
    QList<DownloadEntity> m_ordered;
};

} // namespace korvel
