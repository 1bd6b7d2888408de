#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// One finished download the studio can take: its file, the title it shows
// and what was read of the file when the list was made.
struct StudioHomeFile {
    QString path;
    QString title;
    QString icon;
    // 0 when the size could not be read.
    qint64 bytes = 0;
};

// The finished downloads offered for the input or the batch: the search over
// titles and names, and in multiple choice the files chosen in the order
// they were chosen. The list is fixed while it is shown; every row's facts
// were read when it was made, so a keystroke only filters.
class StudioHomePickerModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the studio")
    Q_PROPERTY(bool multi READ multi NOTIFY offered)
    Q_PROPERTY(int offeredCount READ offeredCount NOTIFY offered)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
public:
    enum Role {
        PathRole = Qt::UserRole + 1,
        NameRole,
        DetailRole,
        IconRole,
        SelectedRole,
    };
    explicit StudioHomePickerModel(QObject* parent) : QAbstractListModel(parent) {}

    // Shows `files` afresh: no query, nothing chosen.
    void offer(QList<StudioHomeFile> files, bool multi);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool multi() const { return m_multi; }
    int offeredCount() const { return int(m_files.size()); }
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    int selectedCount() const { return int(m_selected.size()); }
    // The chosen paths in the order they were chosen.
    Q_INVOKABLE QStringList selectedPaths() const { return m_selected; }

    Q_INVOKABLE void toggle(int row);
    Q_INVOKABLE void clearSelection();

Q_SIGNALS:
    void offered();
    void queryChanged();
    void selectionChanged();

private:
    void refilter();

    QList<StudioHomeFile> m_files;
    // Each file's title and name lower-cased, made once per offer.
    QList<QString> m_titles;
    QList<QString> m_names;
    // Indexes into m_files of the rows shown.
    QList<int> m_shown;
    QString m_query;
    QStringList m_selected;
    bool m_multi = false;
};

} // namespace korvel
