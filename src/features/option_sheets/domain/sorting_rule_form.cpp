/*
 * Carries a sorting rule between its stored form and the dialog's texts, and describes it for the
 * card and the preview. Validation reports message keys and changes nothing; building the rule
 * does not validate, so the caller has to check the errors first. Both trim the texts, so what was
 * checked is what gets stored.
 */
#include "features/option_sheets/domain/sorting_rule_form.h"

#include "features/download_runtime/domain/runtime/sorting_rule_service.h"

#include <QDir>
#include <QSet>
#include <QStringList>

namespace korvel {

SortingRuleFormFields SortingRuleFormFields::of(const SortingRule& rule) {
    // Positional: the values must follow the declaration order of the form's fields.
    return {rule.name, rule.condition.platform, rule.condition.fileExtension, rule.condition.urlContains,
            rule.destFolder, rule.renameTemplate};
}

SortingRuleFormErrors validateSortingRuleForm(const SortingRuleFormFields& fields) {
    SortingRuleFormErrors errors;
    if (fields.name.trimmed().isEmpty())
        errors.name = QStringLiteral("sortingRules.nameRequired");
    const QString folder = fields.destFolder.trimmed();
    const QString renameTemplate = fields.renameTemplate.trimmed();
    // With neither action given, the message goes under the template field, and the folder field
    // stays free of errors.
    if (folder.isEmpty() && renameTemplate.isEmpty())
        errors.renameTemplate = QStringLiteral("sortingRules.actionRequired");
    else if (renameTemplate.contains(QLatin1Char('/')) || renameTemplate.contains(QLatin1Char('\\')))
        errors.renameTemplate = QStringLiteral("sortingRules.templateSeparator");
    // Tested apart from the template, so one pass can report both fields. A blank folder is fine
    // beside a template.
    if (!folder.isEmpty() && QDir::isRelativePath(folder))
        errors.destFolder = QStringLiteral("sortingRules.folderNotAbsolute");
    return errors;
}

SortingRule sortingRuleFromForm(const SortingRuleFormFields& fields, const std::optional<SortingRule>& edited,
                                const QString& newId) {
    SortingRule rule;
    rule.id = edited ? edited->id : newId;
    // An edited rule keeps its place; only its texts come from the form.
    rule.order = edited ? edited->order : 999;
    rule.isEnabled = edited ? edited->isEnabled : true;
    rule.name = fields.name.trimmed();
    rule.condition.platform = fields.platform.trimmed();
    // The extension is stored without its leading dot, so ".mp4" becomes "mp4"; the summary puts
    // the dot back.
    QString extension = fields.fileExtension.trimmed();
    const qsizetype dot = extension.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        extension.remove(dot, 1);
    rule.condition.fileExtension = extension;
    rule.condition.urlContains = fields.urlContains.trimmed();
    rule.destFolder = fields.destFolder.trimmed();
    rule.renameTemplate = fields.renameTemplate.trimmed();
    return rule;
}

QString newSortingRuleId(qint64 nowMs, const QList<SortingRule>& rules) {
    QSet<QString> taken;
    for (const SortingRule& rule : rules)
        taken.insert(rule.id);
    qint64 candidate = nowMs;
    // With 1000 and 1001 taken, a rule made at 1000 gets "1002". Ids compare as text, and the loop
    // ends because the set is finite.
    while (taken.contains(QString::number(candidate)))
        ++candidate;
    return QString::number(candidate);
}

QString sortingRuleSummary(const SortingRule& rule) {
    // Collecting the parts first puts separators only between those present: platform "youtube"
    // and extension "mp4" give "youtube  •  .mp4", and a rule with nothing set gives an empty
    // text.
    QStringList parts;
    if (!rule.condition.platform.isEmpty())
        parts << rule.condition.platform;
    if (!rule.condition.fileExtension.isEmpty())
        parts << QLatin1Char('.') + rule.condition.fileExtension;
    if (!rule.condition.urlContains.isEmpty())
        parts << QLatin1Char('"') + rule.condition.urlContains + QLatin1Char('"');
    if (!rule.renameTemplate.isEmpty())
        parts << QStringLiteral("→ ") + rule.renameTemplate;
    if (!rule.destFolder.isEmpty())
        parts << QStringLiteral("📁 ") + rule.destFolder;
    return parts.join(QStringLiteral("  •  "));
}

const DownloadEntity& sortingRulePreviewSample() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and every preview renames the same download.
    static const DownloadEntity sample = [] {
        DownloadEntity entity;
        entity.id = 0;
        entity.url = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
        entity.filename = QStringLiteral("Sample Video.mp4");
        entity.savePath = QStringLiteral("/Downloads/Sample Video.mp4");
        entity.status = DownloadStatus::completed;
        entity.platform = QStringLiteral("youtube");
        // Midnight in local time, so that the local date agrees with the upload date text below.
        const Instant newYear = fromDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::LocalTime));
        entity.createdAt = newYear;
        entity.updatedAt = newYear;
        entity.title = QStringLiteral("Sample Video");
        entity.uploader = QStringLiteral("Channel Name");
        entity.uploadDate = QStringLiteral("20260101");
        entity.downloadMethod = DownloadMethod::unknown;
        entity.qualityLabel = QStringLiteral("1080p");
        return entity;
    }();
    return sample;
}

QString sortingRulePreview(const QString& renameTemplate) {
    const QString trimmed = renameTemplate.trimmed();
    // Returning here keeps a blank template from showing a bare "preview: ".
    if (trimmed.isEmpty())
        return {};
    static const SortingRuleService service;
    return QStringLiteral("preview: ") + service.applyRename(trimmed, sortingRulePreviewSample());
}

} // namespace korvel
