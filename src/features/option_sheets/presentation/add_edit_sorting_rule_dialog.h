/*
 * Declares the model behind the sorting rule form and the coroutine that shows it. QML reads and
 * writes the texts as properties, which all live in one SortingRuleFormFields, and calls submit to
 * check them. Texts and errors have separate signals, because texts change with each edit while
 * errors change only on submit. The result stays empty until a submit passes.
 */
#pragma once

#include "features/command_bar/presentation/dialog_host.h"
#include "features/option_sheets/domain/sorting_rule_form.h"

#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace korvel {

// The texts of one rule while it is added or edited. The form is checked
// only when the user submits; the preview follows the template as typed.
class AddEditSortingRuleDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through AddEditSortingRuleDialog::show")
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString folderHint READ folderHint CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString platform READ platform WRITE setPlatform NOTIFY fieldsChanged)
    Q_PROPERTY(QString fileExtension READ fileExtension WRITE setFileExtension NOTIFY fieldsChanged)
    Q_PROPERTY(QString urlContains READ urlContains WRITE setUrlContains NOTIFY fieldsChanged)
    Q_PROPERTY(QString destFolder READ destFolder WRITE setDestFolder NOTIFY fieldsChanged)
    Q_PROPERTY(QString renameTemplate READ renameTemplate WRITE setRenameTemplate NOTIFY fieldsChanged)
    Q_PROPERTY(QString preview READ preview NOTIFY fieldsChanged)
    // Translation keys, empty while the field is fine.
    Q_PROPERTY(QString nameError READ nameError NOTIFY errorsChanged)
    Q_PROPERTY(QString folderError READ folderError NOTIFY errorsChanged)
    Q_PROPERTY(QString templateError READ templateError NOTIFY errorsChanged)

public:
    // `newId` names a new rule when it is submitted.
    AddEditSortingRuleDialogModel(std::optional<SortingRule> edited, QString folderHint,
                                  std::function<QString()> newId);

    // Can be a CONSTANT property because m_edited is not assigned again after construction.
    bool editing() const { return m_edited.has_value(); }
    QString folderHint() const { return m_folderHint; }
    QString name() const { return m_fields.name; }
    QString platform() const { return m_fields.platform; }
    QString fileExtension() const { return m_fields.fileExtension; }
    QString urlContains() const { return m_fields.urlContains; }
    QString destFolder() const { return m_fields.destFolder; }
    QString renameTemplate() const { return m_fields.renameTemplate; }
    // Worked out on each read from the current template. It shares fieldsChanged with the texts,
    // so an edit to any field makes QML read it again.
    QString preview() const { return sortingRulePreview(m_fields.renameTemplate); }
    QString nameError() const { return m_errors.name; }
    QString folderError() const { return m_errors.destFolder; }
    QString templateError() const { return m_errors.renameTemplate; }
    // This and the other setters hand set a reference into m_fields, so the comparison and the
    // signal are handled in one place.
    void setName(const QString& value) { set(m_fields.name, value); }
    void setPlatform(const QString& value) { set(m_fields.platform, value); }
    void setFileExtension(const QString& value) { set(m_fields.fileExtension, value); }
    void setUrlContains(const QString& value) { set(m_fields.urlContains, value); }
    void setDestFolder(const QString& value) { set(m_fields.destFolder, value); }
    void setRenameTemplate(const QString& value) { set(m_fields.renameTemplate, value); }

    // Empty until submit succeeds, which is how a dismissed dialog comes to return none.
    const std::optional<SortingRule>& result() const { return m_result; }

    // Closes with the rule, or shows why it cannot be saved.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void fieldsChanged();
    void errorsChanged();

private:
    // Stores and signals only when the value differs, so QML writing back the text it has just
    // read causes no further signal.
    void set(QString& field, const QString& value);

    // The rule being edited, or none when adding. It must stay declared before m_fields, whose
    // initializer reads it.
    std::optional<SortingRule> m_edited;
    QString m_folderHint;
    // Has to be callable when adding; it is not called when editing.
    std::function<QString()> m_newId;
    SortingRuleFormFields m_fields;
    // Replaced as a whole by each submit. Typing does not touch it, so a message stays until the
    // next submit.
    SortingRuleFormErrors m_errors;
    std::optional<SortingRule> m_result;
};

class AddEditSortingRuleDialog final {
public:
    // The rule as submitted, or none when the dialog was dismissed.
    static QCoro::Task<std::optional<SortingRule>> show(QPointer<QObject> context, std::optional<SortingRule> edited,
                                                        QString folderHint, std::function<QString()> newId);
};

} // namespace korvel
