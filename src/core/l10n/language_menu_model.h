#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace korvel::l10n {

class TranslationService;

// The language menu: the 15 languages in menu order, each by its own name,
// the current one marked.
class LanguageMenuModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { CodeRole = Qt::UserRole + 1, NameRole, CurrentRole };

    explicit LanguageMenuModel(TranslationService* service, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QPointer<TranslationService> m_service;
};

} // namespace korvel::l10n
