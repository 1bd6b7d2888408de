#pragma once

#include "features/conversion/domain/subtitle_lines.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The open track's lines as the editor's table shows them; an edit of one
// line tells only its row.
class StudioSubtitleLinesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the studio")
public:
    enum Role { numberRole = Qt::UserRole + 1, timingRole, durationRole, textRole, badRole, emptyRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_lines.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The first line whose window holds the time; -1 for none.
    Q_INVOKABLE int activeAt(double ms) const;
    // The text the stage draws at the time; empty for none.
    Q_INVOKABLE QString shownAt(double ms) const;

    void reset(QList<SubtitleLine> lines);
    void changeRow(int row, const SubtitleLine& line);

private:
    QList<SubtitleLine> m_lines;
};

} // namespace korvel
