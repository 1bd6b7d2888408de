/*
 * Declares the model behind the language search dialog. The title, the default text and the
 * current code are fixed when it is made; only the query changes, and the entries follow from it.
 */
#pragma once

#include "features/command_bar/presentation/command_bar_view_values.h"
#include "features/command_bar/presentation/dialog_host.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace korvel {

class LanguageList;

// The searchable language picker: ends with a code, an empty text for the
// source's default, or none when dismissed.
class LanguagePickerModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through LanguagePickerModel::pick")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString defaultText READ defaultText CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool showsDefaultEntry READ showsDefaultEntry NOTIFY queryChanged)
    Q_PROPERTY(bool defaultSelected READ defaultSelected CONSTANT)
    Q_PROPERTY(QList<korvel::LanguagePickerEntry> entries READ entries NOTIFY queryChanged)
public:
    LanguagePickerModel(QString title, const LanguageList* languages, QString currentCode, QString defaultText,
                        QObject* parent = nullptr);

    QString title() const { return m_title; }
    QString defaultText() const { return m_defaultText; }
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    // Spaces alone count as no query: "  " still shows the default entry, while "en" hides it.
    bool showsDefaultEntry() const { return m_query.trimmed().isEmpty(); }
    // An empty current code means that the source's default is in use.
    bool defaultSelected() const { return m_current.isEmpty(); }
    QList<LanguagePickerEntry> entries() const;
    QStringList filteredCodes() const;
    const std::optional<QString>& result() const { return m_result; }

    Q_INVOKABLE void choose(const QString& code);
    // Enter in the search field: the first entry, when there is one.
    Q_INVOKABLE void chooseFirst();

    // `languages` must stay valid until the returned task is done, since the model reads it
    // whenever the entries are computed.
    static QCoro::Task<std::optional<QString>> pick(QPointer<QObject> context, QString title,
                                                    const LanguageList* languages, QString currentCode,
                                                    QString defaultText);

Q_SIGNALS:
    // Covers the query and both properties derived from it, the entries and showsDefaultEntry.
    void queryChanged();

private:
    QString m_title;
    // Not owned and not checked for null before use.
    const LanguageList* m_languages;
    QString m_current;
    QString m_defaultText;
    QString m_query;
    // Unset until choose() is called, and so still unset after a dismissal.
    std::optional<QString> m_result;
};

} // namespace korvel
