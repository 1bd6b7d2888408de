#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/sorting_rule.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// The six texts of the rule dialog, as typed.
struct SortingRuleFormFields {
    QString name;
    QString platform;
    QString fileExtension;
    QString urlContains;
    QString destFolder;
    QString renameTemplate;

    static SortingRuleFormFields of(const SortingRule& rule);
};

// Translation keys of the messages under the fields; empty where a field is fine.
struct SortingRuleFormErrors {
    QString name;
    QString destFolder;
    QString renameTemplate;

    bool any() const { return !name.isEmpty() || !destFolder.isEmpty() || !renameTemplate.isEmpty(); }
};

// A rule needs a name and at least one action. A folder must be absolute,
// so that it does not depend on the folder the program was started in, and
// the template makes one file name, so it holds no path separator.
SortingRuleFormErrors validateSortingRuleForm(const SortingRuleFormFields& fields);

// The rule the form describes: an edited rule keeps its id, order and
// switch; a new one takes `newId`, order 999 and is on.
SortingRule sortingRuleFromForm(const SortingRuleFormFields& fields, const std::optional<SortingRule>& edited,
                                const QString& newId);

// The id of a rule made at `nowMs`: those milliseconds, raised by one while
// another rule already has that id.
QString newSortingRuleId(qint64 nowMs, const QList<SortingRule>& rules);

// The card's summary line: platform, ".ext", "url text", "→ template" and
// "📁 folder", each only when set.
QString sortingRuleSummary(const SortingRule& rule);

// The made-up download the preview renames.
const DownloadEntity& sortingRulePreviewSample();

// "preview: " and the sample's new name; empty for a blank template.
QString sortingRulePreview(const QString& renameTemplate);

} // namespace korvel
