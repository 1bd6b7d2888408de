/*
 * Carries a sorting rule form from opening to result. show builds the model and waits for the
 * dialog, the setters send field edits through set, and submit checks the texts. A form that
 * passes leaves its rule in m_result before finish is called, and show copies it from there once
 * the dialog has ended.
 */
#include "features/option_sheets/presentation/add_edit_sorting_rule_dialog.h"

namespace korvel {

AddEditSortingRuleDialogModel::AddEditSortingRuleDialogModel(std::optional<SortingRule> edited, QString folderHint,
                                                             std::function<QString()> newId)
    : m_edited(std::move(edited))
    , m_folderHint(std::move(folderHint))
    , m_newId(std::move(newId))
    , m_fields(m_edited ? SortingRuleFormFields::of(*m_edited) : SortingRuleFormFields{}) {}

void AddEditSortingRuleDialogModel::set(QString& field, const QString& value) {
    if (field == value)
        return;
    field = value;
    Q_EMIT fieldsChanged();
}

void AddEditSortingRuleDialogModel::submit() {
    if (isFinished())
        return;
    m_errors = validateSortingRuleForm(m_fields);
    // Emitted for a passing form too, so messages from an earlier submit disappear.
    Q_EMIT errorsChanged();
    if (m_errors.any())
        return;
    // m_newId runs only for a new rule whose form has passed, so a refused submit asks for no id.
    // An edited rule goes in with an empty id argument.
    m_result = sortingRuleFromForm(m_fields, m_edited, m_edited ? QString() : m_newId());
    finish();
}

QCoro::Task<std::optional<SortingRule>> AddEditSortingRuleDialog::show(QPointer<QObject> context,
                                                                      std::optional<SortingRule> edited,
                                                                      QString folderHint,
                                                                      std::function<QString()> newId) {
    DialogModelPtr<AddEditSortingRuleDialogModel> model(
        new AddEditSortingRuleDialogModel(std::move(edited), std::move(folderHint), std::move(newId)));
    auto showing = runDialogFrom(
        context, QUrl(QStringLiteral("qrc:/qt/qml/Korvel/OptionSheets/AddEditSortingRuleDialog.qml")), model.get());
    co_await std::move(showing);
    const std::optional<SortingRule> result = model->result();
    co_return result;
}

} // namespace korvel
