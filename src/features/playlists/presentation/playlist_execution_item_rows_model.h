#pragma once

#include "core/ui/lists/counted_list_model.h"

#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace korvel {

class ExecutionCardRows;

// One shown item of the execution detail dialog: its placeholder values,
// or the rows of the dialog's card list that draw its downloads.
struct ExecutionItemRow {
    QString key;
    QString kind; // "placeholder", "single", "several" or "tiktokPost"
    QString title;
    QString author;
    QString thumbnail;
    bool skeletonText = false; // no title or thumbnail yet: two skeleton lines
    bool showsProgress = false;
    QString statusText;
    bool selectable = false;
    bool selected = false;
    bool retryable = false;
    int firstCard = 0;
    int cardCount = 0;
    bool operator==(const ExecutionItemRow&) const = default;
};

// The items of the shown page, one row each.
class PlaylistExecutionItemRowsModel final : public korvel::CountedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the execution detail dialog")

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        KindRole,
        TitleRole,
        AuthorRole,
        ThumbnailRole,
        SkeletonTextRole,
        ShowsProgressRole,
        StatusTextRole,
        SelectableRole,
        SelectedRole,
        RetryableRole,
        CardsRole,
    };

    // `cards`: the dialog's card list the download rows point into.
    explicit PlaylistExecutionItemRowsModel(QAbstractItemModel* cards, QObject* parent = nullptr);

    const QList<ExecutionItemRow>& rows() const { return m_rows; }
    // Rows whose identity and card range stay are changed in place.
    void setRows(QList<ExecutionItemRow> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QPointer<QAbstractItemModel> m_cards;
    QList<ExecutionItemRow> m_rows;
    QList<ExecutionCardRows*> m_ranges;
};

} // namespace korvel
