#pragma once

#include "features/download_model/domain/entities/video_info.h"

#include <QAbstractListModel>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace korvel {

// The entries of the extraction and clipboard history drawer, newest first,
// with a selection of their own. What an entry does is the host's callbacks'.
class ExtractionHistoryDrawerModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the drawer's host")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)

public:
    enum Role { UrlRole = Qt::UserRole + 1, TitleRole, SubtitleRole, ThumbnailRole, SelectedRole };

    struct Callbacks {
        // A row was activated.
        std::function<void(const VideoInfo&)> activated;
        // Download these (one entry's download button gives one).
        std::function<void(const QList<VideoInfo>&)> downloadSeveral;
        // An entry's options button.
        std::function<void(const VideoInfo&)> options;
        // The drawer's close button.
        std::function<void()> close;
    };

    explicit ExtractionHistoryDrawerModel(Callbacks callbacks, QObject* parent = nullptr);

    // Picks of entries still listed stay picked.
    void setEntries(QList<VideoInfo> entries);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_entries.size()); }
    int selectedCount() const { return int(m_selected.size()); }

    Q_INVOKABLE void activate(int row);
    Q_INVOKABLE void download(int row);
    Q_INVOKABLE void showOptions(int row);
    Q_INVOKABLE void toggleSelected(int row);
    // The picked entries in list order; the picks are let go.
    Q_INVOKABLE void downloadSelected();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void countChanged();
    void selectionChanged();

private:
    const VideoInfo* entryAt(int row) const;

    Callbacks m_callbacks;
    QList<VideoInfo> m_entries;
    QSet<QString> m_selected;
};

} // namespace korvel
