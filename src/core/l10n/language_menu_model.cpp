/*
 * Shows languageMenu() as list rows and compares each row with the service's current language when
 * it is read. A switch therefore leaves the rows in place and only announces CurrentRole.
 */
#include "core/l10n/language_menu_model.h"

#include "core/l10n/supported_languages.h"
#include "core/l10n/translation_service.h"

namespace korvel::l10n {

LanguageMenuModel::LanguageMenuModel(TranslationService* service, QObject* parent)
    : QAbstractListModel(parent)
    , m_service(service) {
    if (service) {
        connect(service, &TranslationService::languageChanged, this,
                [this] { Q_EMIT dataChanged(index(0), index(rowCount() - 1), {CurrentRole}); });
    }
}

int LanguageMenuModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : int(languageMenu().size());
}

QVariant LanguageMenuModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LanguageMenuEntry& entry = languageMenu().at(index.row());
    switch (role) {
    case CodeRole:
        return entry.code;
    case Qt::DisplayRole:
    case NameRole:
        return entry.nativeName;
    case CurrentRole:
        // Without a service, or once it is destroyed and the QPointer is null, no row is marked.
        return m_service && m_service->currentLanguage() == entry.code;
    default:
        return {};
    }
}

QHash<int, QByteArray> LanguageMenuModel::roleNames() const {
    return {{CodeRole, "code"}, {NameRole, "name"}, {CurrentRole, "current"}};
}

} // namespace korvel::l10n
