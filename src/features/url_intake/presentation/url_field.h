#pragma once

#include "features/download_submission/domain/intake_texts.h"

#include <QObject>
#include <QString>
#include <memory>

namespace korvel {

class UrlFieldErrorNotifier;

// Where a flow shows a message under the URL field: the translated text of
// a message key.
class UrlFieldHints {
public:
    virtual ~UrlFieldHints() = default;
    virtual void showError(const QString& key) = 0;
};

// The home URL field the download flows share: its text and the message
// under it. A new text clears the message.
class UrlField final : public QObject, public UrlFieldHints {
    Q_OBJECT
public:
    // A missing notifier or texts throws std::invalid_argument naming it.
    UrlField(std::shared_ptr<UrlFieldErrorNotifier> errors, std::shared_ptr<IntakeTexts> texts,
             QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // Empties the field when it still holds `url`; true when it did.
    bool clearIfHolds(const QString& url);

    QString error() const;
    UrlFieldErrorNotifier& errors() const { return *m_errors; }
    // Shows the translated message of `key` under the field.
    void showError(const QString& key) override;
    void clearError();

Q_SIGNALS:
    void textChanged();

private:
    std::shared_ptr<UrlFieldErrorNotifier> m_errors;
    std::shared_ptr<IntakeTexts> m_texts;
    QString m_text;
};

} // namespace korvel
