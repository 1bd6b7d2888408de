/*
 * Gives QML access to the translation service and keeps the application's locale and layout
 * direction in step with its language. QML values are first turned into texts by argumentText(),
 * then passed to the service's lookups. When the service changes language, the application
 * settings are applied first and languageChanged() is sent after them. Without a service the
 * object still works: lookups answer with keys and the language is fallbackLanguage().
 */
#include "core/l10n/localization.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/supported_languages.h"
#include "core/l10n/translation_service.h"
#include "core/utils/async/detach.h"

#include <QGuiApplication>
#include <QLocale>
#include <cmath>

namespace korvel::l10n {

namespace {
QString argumentText(const QVariant& value) {
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        // The limit lies just under 2^53 (about 9.007e15), up to which a double holds every whole
        // number exactly; it also keeps the cast within qint64.
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 9.0e15)
            return QString::number(qint64(number));
    }
    return value.toString();
}

// QVariantMap is sorted by key, so the arguments are listed in key order and not in the order
// written in QML.
NamedArgs namedArgs(const QVariantMap& arguments) {
    NamedArgs named;
    named.reserve(arguments.size());
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        named.append({it.key(), argumentText(it.value())});
    return named;
}
} // namespace

// The QML engine calls this when the singleton is first needed and then owns the object. The
// service is read only at that moment, so it must be installed before.
Localization* Localization::create(QQmlEngine*, QJSEngine*) {
    return new Localization(AppLocalizations::service());
}

// m_languages takes its pointer from m_service, because `service` has already been moved from.
// This relies on m_service being declared before m_languages.
Localization::Localization(std::shared_ptr<TranslationService> service, QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_languages(m_service.get()) {
    if (m_service) {
        connect(m_service.get(), &TranslationService::languageChanged, this, [this] {
            // Applied before the signal, so that bindings evaluated in response already see the
            // new default locale.
            applyToApplication();
            Q_EMIT languageChanged();
        });
        // Sets the starting language, for which no change signal arrives.
        applyToApplication();
    }
}

Localization::~Localization() = default;

void Localization::applyToApplication() {
    // Dates, times and the language's plural rules follow the current
    // language, and Arabic lays the interface out from right to left.
    QLocale::setDefault(QLocale(language()));
    // The cast fails when there is no application object or only a non-GUI one, and the layout
    // direction is then left alone.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(layoutDirection());
}

QString Localization::language() const {
    return m_service ? m_service->currentLanguage() : fallbackLanguage();
}

QString Localization::languageName() const {
    return nativeLanguageName(language());
}

bool Localization::rightToLeft() const {
    return isRightToLeft(language());
}

Qt::LayoutDirection Localization::layoutDirection() const {
    return rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

QString Localization::loadError() const {
    return m_service ? m_service->loadError() : QString();
}

QString Localization::appName() const {
    return AppLocalizations::appName();
}

QString Localization::text(const QString& key) const {
    return m_service ? m_service->translate(key) : key;
}

QString Localization::named(const QString& key, const QVariantMap& arguments) const {
    return m_service ? m_service->translate(key, {}, namedArgs(arguments)) : key;
}

// The list order is kept, since the position is what identifies an argument.
QString Localization::positional(const QString& key, const QVariantList& arguments) const {
    QStringList texts;
    texts.reserve(arguments.size());
    for (const QVariant& argument : arguments)
        texts << argumentText(argument);
    return m_service ? m_service->translate(key, texts) : key;
}

QString Localization::plural(const QString& key, qint64 count, const QVariantMap& arguments) const {
    return m_service ? m_service->translatePlural(key, count, namedArgs(arguments))
                     : key + QStringLiteral(".other");
}

QString Localization::cldrPlural(const QString& key, qint64 count, const QVariantMap& arguments) const {
    return m_service ? m_service->translateCldrPlural(key, count, namedArgs(arguments))
                     : key + QStringLiteral(".other");
}

bool Localization::exists(const QString& key) const {
    return m_service && m_service->keyExists(key);
}

QString Localization::contextMenuLabel(const QString& key) const {
    return text(key.contains(QLatin1Char('.')) ? key : QStringLiteral("contextMenu.") + key);
}

// The namespace is needed here: the bare name would find this method and call itself without end.
QString Localization::ltrIsolate(const QString& text) const {
    return korvel::ltrIsolate(text);
}

QString Localization::fsiIsolate(const QString& text) const {
    return korvel::fsiIsolate(text);
}

// The caller gets no result; a switch becomes visible through languageChanged().
void Localization::setLanguage(const QString& code) {
    if (m_service)
        detach(m_service->setLanguage(code), this);
}

} // namespace korvel::l10n
