#include "features/url_intake/presentation/url_field.h"

#include "core/utils/required_port.h"
#include "core/utils/url/url_normalizer.h"
#include "features/url_intake/presentation/search_suggestions_notifier.h"

namespace korvel {

HomeUrlField::HomeUrlField(std::shared_ptr<UrlFieldErrorNotifier> errors, std::shared_ptr<IntakeTexts> texts,
                           QObject* parent)
    : QObject(parent)
    , m_errors(requiredPort(std::move(errors), "HomeUrlField", "UrlFieldErrorNotifier"))
    , m_texts(requiredPort(std::move(texts), "HomeUrlField", "IntakeTexts")) {}

void HomeUrlField::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    Q_EMIT textChanged();
    clearError();
}

bool HomeUrlField::clearIfHolds(const QString& url) {
    if (!UrlNormalizer::same(m_text, url)) {
        return false;
    }
    setText(QString());
    return true;
}

QString HomeUrlField::error() const { return m_errors->message(); }

void HomeUrlField::showError(const QString& key) { m_errors->show(m_texts->translate(key)); }

void HomeUrlField::clearError() { m_errors->clear(); }

} // namespace korvel
