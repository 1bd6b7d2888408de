#pragma once

#include "features/command_bar/domain/command_bar_rules.h"

#include <QHash>
#include <QStringList>

namespace korvel {

class LocaleNameCatalogue;

// The languages offered as audio and subtitle preferences, named in the
// interface language, built once per interface locale.
class LanguageList final {
public:
    static const QStringList& candidateCodes();
    static const QStringList& featuredOrder();

    LanguageList(const LocaleNameCatalogue& catalogue, Translate tr);

    // Rebuilds when the interface locale differs from the one it was built for.
    void ensure(const QString& interfaceLocale);
    QString label(const QString& code) const;
    const QStringList& sortedCodes() const { return m_sorted; }
    QStringList featuredCodes() const;
    // The codes a query keeps; an empty query gives the current code and the featured ones.
    QStringList filtered(const QString& query, const QString& currentCode) const;
    const QString& locale() const { return m_locale; }

private:
    std::optional<QString> resolve(const QString& code) const;

    const LocaleNameCatalogue& m_catalogue;
    Translate m_tr;
    std::optional<QString> m_builtFor;
    QString m_locale;
    QHash<QString, QString> m_labels;
    QStringList m_sorted;
};

} // namespace korvel
