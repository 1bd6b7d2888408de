/*
 * Holds the text the flows act on and passes its message on to UrlFieldErrorNotifier. Every change
 * of the text goes through setText, which keeps text, signal and message in step.
 */
#include "features/url_intake/presentation/url_field.h"

#include "core/utils/required_port.h"
#include "core/utils/url/url_normalizer.h"
#include "features/url_intake/presentation/search_suggestions_notifier.h"

namespace korvel {

UrlField::UrlField(std::shared_ptr<UrlFieldErrorNotifier> errors, std::shared_ptr<IntakeTexts> texts,
                   QObject* parent)
    : QObject(parent)
    , m_errors(requiredPort(std::move(errors), "UrlField", "UrlFieldErrorNotifier"))
    , m_texts(requiredPort(std::move(texts), "UrlField", "IntakeTexts")) {}

void UrlField::setText(const QString& text) {
    // Setting the same text again emits nothing and leaves a shown message standing.
    if (text == m_text) {
        return;
    }
    // Stored before the signal, because listeners such as UrlFieldBrowserFallback read text()
    // while handling it.
    m_text = text;
    Q_EMIT textChanged();
    clearError();
}

bool UrlField::clearIfHolds(const QString& url) {
    // Compared as URLs, since the user may have entered another link meanwhile.
    if (!UrlNormalizer::same(m_text, url)) {
        return false;
    }
    setText(QString());
    return true;
}

QString UrlField::error() const { return m_errors->message(); }

void UrlField::showError(const QString& key) { m_errors->show(m_texts->translate(key)); }

void UrlField::clearError() { m_errors->clear(); }

} // namespace korvel
