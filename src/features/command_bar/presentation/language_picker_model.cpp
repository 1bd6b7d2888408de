/*
 * Filters a language list by the typed query and ends the dialog with the chosen code. setQuery
 * signals a change, on which QML reads the entries again; they are computed afresh from
 * filteredCodes each time. chooseFirst goes through choose, which stores the result that pick
 * returns after the dialog.
 */
#include "features/command_bar/presentation/language_picker_model.h"
#include "features/command_bar/domain/language_list.h"

namespace korvel {

LanguagePickerModel::LanguagePickerModel(QString title, const LanguageList* languages, QString currentCode,
                                         QString defaultText, QObject* parent)
    : DialogModel(parent),
      m_title(std::move(title)),
      m_languages(languages),
      m_current(std::move(currentCode)),
      m_defaultText(std::move(defaultText))
{
}

void LanguagePickerModel::setQuery(const QString& query)
{
    // Writing the same text again signals nothing, so the entries aren't rebuilt for it.
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

QStringList LanguagePickerModel::filteredCodes() const
{
    return m_languages->filtered(m_query, m_current);
}

QList<LanguagePickerEntry> LanguagePickerModel::entries() const
{
    QList<LanguagePickerEntry> out;
    for (const QString& code : filteredCodes()) {
        out.append(LanguagePickerEntry{code, m_languages->label(code), code == m_current});
    }
    return out;
}

void LanguagePickerModel::choose(const QString& code)
{
    if (isFinished())
        return;
    // An empty code is stored like any other, so choosing the default remains distinct from
    // dismissing the dialog.
    m_result = code;
    finish();
}

void LanguagePickerModel::chooseFirst()
{
    // Uses the same filtered order as entries(), so Enter takes the first language listed. Without
    // a match the dialog stays open.
    const QStringList codes = filteredCodes();
    if (!codes.isEmpty())
        choose(codes.first());
}

QCoro::Task<std::optional<QString>> LanguagePickerModel::pick(QPointer<QObject> context, QString title,
                                                              const LanguageList* languages, QString currentCode,
                                                              QString defaultText)
{
    DialogModelPtr<LanguagePickerModel> model(
        new LanguagePickerModel(std::move(title), languages, std::move(currentCode), std::move(defaultText)));
    auto showing = runDialog(context, QStringLiteral("LanguageSearchDialog.qml"), model.get());
    co_await std::move(showing);
    co_return model->result();
}

} // namespace korvel
