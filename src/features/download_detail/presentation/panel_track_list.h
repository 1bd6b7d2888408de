#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The tracks tab's one list: a header and the lines of each kind, with the
// subtitles' off line last.
class PanelTrackList final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kept by the panel's tabs")
public:
    enum class Kind { Header, Audio, Subtitle, Off };
    Q_ENUM(Kind)
    enum Role { KindRole = Qt::UserRole + 1, LabelRole, SelectedRole, TrackIdRole };

    struct Line {
        Kind kind = Kind::Header;
        QString label;
        QString trackId;
        bool selected = false;
        bool operator==(const Line&) const = default;
    };

    explicit PanelTrackList(QObject* parent);

    // Lines that only change their marks are updated in place.
    void setLines(QList<Line> lines);
    const QList<Line>& lines() const { return m_lines; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Line> m_lines;
};

} // namespace korvel
