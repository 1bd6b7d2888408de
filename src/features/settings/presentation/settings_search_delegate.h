#pragma once

#include "features/settings/presentation/settings_section.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace korvel {

// One setting that the search finds: the section whose page shows it and
// its name as that page writes it.
struct SettingsSearchResult {
    SettingsSection section;
    QString label;
    QString sectionLabel;
    bool operator==(const SettingsSearchResult&) const = default;
};

// Finds settings by words of their names or of their section's name. The
// index is built from the translations on the first search after it was
// dropped, so a change of language shows on the next query.
class SettingsSearchDelegate final {
public:
    // The translated text of a key.
    using TextLookup = std::function<QString(const QString& key)>;

    // `offersGeoBypass`: the brand's network page shows the geo bypass.
    explicit SettingsSearchDelegate(TextLookup text, bool offersGeoBypass = true);

    // In index order; none for a blank query.
    QList<SettingsSearchResult> search(const QString& query);
    void invalidateCache() { m_index.reset(); }

private:
    QList<SettingsSearchResult> buildIndex() const;

    TextLookup m_text;
    bool m_offersGeoBypass;
    std::optional<QList<SettingsSearchResult>> m_index;
};

} // namespace korvel
