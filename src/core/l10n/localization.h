#pragma once

#include "core/l10n/language_menu_model.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace korvel::l10n {

class TranslationService;

// The translations as QML reads them. Every binding goes through the `tr`
// property, whose change signal fires on a language switch, so each text is
// looked up again in the new language:
//     text: L10n.tr.text("home.urlLabel")
//     text: L10n.tr.named("batchOps.selected", {count: 3})
class Localization final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(L10n)
    QML_SINGLETON
    Q_PROPERTY(korvel::l10n::Localization* tr READ tr NOTIFY languageChanged)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(QString languageName READ languageName NOTIFY languageChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged)
    Q_PROPERTY(Qt::LayoutDirection layoutDirection READ layoutDirection NOTIFY languageChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY languageChanged)
    Q_PROPERTY(korvel::l10n::LanguageMenuModel* languages READ languages CONSTANT)
    Q_PROPERTY(QString appName READ appName CONSTANT)
public:
    // Over the service installed in AppLocalizations.
    static Localization* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);
    explicit Localization(std::shared_ptr<TranslationService> service, QObject* parent = nullptr);
    ~Localization() override;

    Localization* tr() { return this; }
    QString language() const;
    QString languageName() const;
    bool rightToLeft() const;
    Qt::LayoutDirection layoutDirection() const;
    QString loadError() const;
    LanguageMenuModel* languages() { return &m_languages; }
    QString appName() const;

    Q_INVOKABLE QString text(const QString& key) const;
    // Named arguments; whole numbers are written as plain decimal digits.
    Q_INVOKABLE QString named(const QString& key, const QVariantMap& arguments) const;
    Q_INVOKABLE QString positional(const QString& key, const QVariantList& arguments) const;
    Q_INVOKABLE QString plural(const QString& key, qint64 count, const QVariantMap& arguments = {}) const;
    Q_INVOKABLE QString cldrPlural(const QString& key, qint64 count, const QVariantMap& arguments = {}) const;
    Q_INVOKABLE bool exists(const QString& key) const;
    Q_INVOKABLE QString contextMenuLabel(const QString& key) const;
    Q_INVOKABLE QString ltrIsolate(const QString& text) const;
    Q_INVOKABLE QString fsiIsolate(const QString& text) const;

    // Switches the language (the language menu); the current one does nothing.
    Q_INVOKABLE void setLanguage(const QString& code);

Q_SIGNALS:
    void languageChanged();

private:
    void applyToApplication();

    std::shared_ptr<TranslationService> m_service;
    LanguageMenuModel m_languages;
};

} // namespace korvel::l10n
