#pragma once

#include "core/l10n/bidi.h"
#include "core/l10n/text_substitution.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QObject;

namespace korvel {

namespace l10n {
class TranslationService;
}

// One static getter or method per translation text, each looking its text up
// in the language current at the moment of the call; nothing is cached. The
// service is installed once at start-up; before that every key reads as itself.
class AppLocalizations final {
public:
    using NamedArgs = l10n::NamedArgs;

    AppLocalizations() = delete;

    static void install(std::shared_ptr<l10n::TranslationService> service);
    static std::shared_ptr<l10n::TranslationService> service();
    // Runs `reread` in `context` after every switch of language, while
    // `context` lives: a model whose texts are looked up as they are read
    // announces them again, one that keeps built texts builds them again.
    // Nothing happens before a service is installed.
    static void followLanguage(QObject* context, std::function<void()> reread);

    // The brand's display name, never translated.
    static QString appName();

    // Direct lookups, for code that names its keys itself. The forms without
    // arguments are separate functions, not defaults: the generated getters
    // call them thousands of times, and empty argument lists made at every
    // call site cost more to compile than the lookups themselves.
    static QString tr(const QString& key);
    static QString tr(const QString& key, const QStringList& positional, const NamedArgs& named = {});
    static QString trPlural(const QString& key, qint64 count);
    static QString trPlural(const QString& key, qint64 count, const NamedArgs& named);
    static QString cldrPlural(const QString& key, qint64 count);
    static QString cldrPlural(const QString& key, qint64 count, const NamedArgs& named);
    static bool keyExists(const QString& key);

    // Keys built at run time.
    static QString errorFeedbackTitle(const QString& code);
    static QString errorFeedbackHint(const QString& code);
    static QString diagnosticsExplanation(const QString& code);
    static QString diagnosticsActionLabel(const QString& id);
    static QString diagnosticsActionDesc(const QString& id);
    static QString keyboardShortcutsSection(const QString& id);
    static QString keyboardShortcutsItem(const QString& id);
    // A key with a dot is translated as it stands; otherwise it names an entry under "contextMenu.".
    static QString contextMenuLabel(const QString& key);
    // The English label of an explore entry gives its translation; any other text comes back unchanged.
    static QString youtubeExploreCategory(const QString& label);
    static QString youtubeExploreTopic(const QString& label);

    // Texts whose key or arguments the caller's values decide.
    static QString diagnosticsTimeSpan(qint64 days, qint64 hours, qint64 minutes);
    static QString mixedBatchAddedItemsInGroups(qint64 groups, qint64 items);
    static QString playlistExecutionCancelCompleted(qint64 completed, qint64 total, bool posts);
    static QString playlistExecutionCancelCount(qint64 count, bool posts);
    static QString playlistExecutionCancelEffect(bool posts);
    static QString playlistExecutionCancelRemaining(qint64 count, bool posts);
    static QString itemsSkipped(qint64 count);

#include "core/l10n/app_localizations_getters.inc"

private:
    // {"appName": brand name}, the start of every argument map that names the product.
    static NamedArgs brandArgs();
    static NamedArgs withBrand(const NamedArgs& named);
    // The key's text, or the built-in fallback when the current file lacks the key.
    static QString trOr(const QString& key, const QString& fallback);
};

} // namespace korvel
