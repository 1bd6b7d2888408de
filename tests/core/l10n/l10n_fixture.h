#pragma once

#include "core/l10n/translation_service.h"
#include "core/storage/preferences/memory_store_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace korvel::test {

// Keys and texts in the localization tests are UTF-8 literals.
inline QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A translation service over files written into a temporary folder and a
// preference store in memory.
struct L10nFixture {
    QTemporaryDir folder;
    MemoryStore preferences = makeMemoryStore();
    std::shared_ptr<l10n::TranslationService> service;

    void writeFile(const QString& code, const QByteArray& bytes) const {
        QFile file(QDir(folder.path()).filePath(code + QStringLiteral(".json")));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    l10n::TranslationService& start(const QString& systemLocale = QStringLiteral("en_US")) {
        service = std::make_shared<l10n::TranslationService>(l10n::translationFolderReader(folder.path()),
                                                             preferences.store);
        waitTask(service->initialise(systemLocale));
        return *service;
    }

    void switchTo(const QString& code) { waitTask(service->setLanguage(code)); }

    std::optional<QString> savedLocale() const {
        return preferences.store->getString(QStringLiteral("locale"));
    }
};

} // namespace korvel::test
