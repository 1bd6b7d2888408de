/*
 * Looks up interface texts through one process-wide translation service held in installed(). The
 * direct lookups hand the key to that service, and the methods for particular texts build a key or
 * arguments first and then go through tr() or trPlural(). install() has to run before texts are
 * read or followLanguage() is called: without a service a lookup answers with its key, and
 * followLanguage() connects nothing. Translated texts are not kept here, so a caller that holds
 * one must fetch it again after a language switch.
 */
#include "core/l10n/app_localizations.h"

#include "core/config/app_constants.h"
#include "core/l10n/translation_service.h"

#include <QHash>

namespace korvel {

namespace {
// A static inside the function is built on first use, so the holder is ready even for code that
// runs during static initialisation. It is returned by reference because install() assigns through
// it.
std::shared_ptr<l10n::TranslationService>& installed() {
    static std::shared_ptr<l10n::TranslationService> service;
    return service;
}

// Maps an English label to its key and translates that. The match is exact, case included: "Music"
// finds its entry, while "music" comes back as it was given.
QString selection(const QHash<QString, QString>& keys, const QString& label) {
    const auto found = keys.constFind(label);
    return found == keys.constEnd() ? label : AppLocalizations::tr(found.value());
}
} // namespace

// Replaces whatever was installed before. Connections made by followLanguage() belong to the
// service object that was current at that time and do not move to the new one.
void AppLocalizations::install(std::shared_ptr<l10n::TranslationService> service) {
    installed() = std::move(service);
}

std::shared_ptr<l10n::TranslationService> AppLocalizations::service() {
    return installed();
}

// The connection ends when either `context` or the service is destroyed, so `reread` may use
// `context` without a check of its own.
void AppLocalizations::followLanguage(QObject* context, std::function<void()> reread) {
    if (const auto& service = installed())
        QObject::connect(service.get(), &l10n::TranslationService::languageChanged, context, std::move(reread));
}

QString AppLocalizations::appName() {
    return AppConstants::appName();
}

QString AppLocalizations::tr(const QString& key) {
    return tr(key, QStringList(), NamedArgs());
}

// The other tr() form and the texts below end here. Without a service the arguments are dropped
// and the bare key is returned.
QString AppLocalizations::tr(const QString& key, const QStringList& positional, const NamedArgs& named) {
    const auto& service = installed();
    return service ? service->translate(key, positional, named) : key;
}

QString AppLocalizations::trPlural(const QString& key, qint64 count) {
    return trPlural(key, count, NamedArgs());
}

// `count` is handed over as a number, not as a named argument; callers below that want the figure
// in the text also pass it as "count" in `named`. Without a service the answer is the key of the
// "other" form, for example "mixedBatch.addedItems.other".
QString AppLocalizations::trPlural(const QString& key, qint64 count, const NamedArgs& named) {
    const auto& service = installed();
    return service ? service->translatePlural(key, count, named) : key + QStringLiteral(".other");
}

QString AppLocalizations::cldrPlural(const QString& key, qint64 count) {
    return cldrPlural(key, count, NamedArgs());
}

// Falls back in the same way as trPlural(), but asks the service for its CLDR form.
QString AppLocalizations::cldrPlural(const QString& key, qint64 count, const NamedArgs& named) {
    const auto& service = installed();
    return service ? service->translateCldrPlural(key, count, named) : key + QStringLiteral(".other");
}

// Before a service is installed no key exists, although tr() still returns a text for it.
bool AppLocalizations::keyExists(const QString& key) {
    const auto& service = installed();
    return service && service->keyExists(key);
}

AppLocalizations::NamedArgs AppLocalizations::brandArgs() {
    return {{QStringLiteral("appName"), appName()}};
}

// The brand entry comes first and the caller's entries are appended after it. Nothing is merged,
// so an "appName" entry from the caller would stand beside the brand's one.
AppLocalizations::NamedArgs AppLocalizations::withBrand(const NamedArgs& named) {
    NamedArgs args = brandArgs();
    args += named;
    return args;
}

// A lookup that returns the key itself counts as missing. That also covers the time before a
// service is installed, and a translation spelled exactly like its key.
QString AppLocalizations::trOr(const QString& key, const QString& fallback) {
    const QString text = tr(key);
    return text == key ? fallback : text;
}

QString AppLocalizations::errorFeedbackTitle(const QString& code) {
    return tr(QStringLiteral("errorFeedback.title.") + code);
}

QString AppLocalizations::errorFeedbackHint(const QString& code) {
    return tr(QStringLiteral("errorFeedback.hint.") + code);
}

QString AppLocalizations::diagnosticsExplanation(const QString& code) {
    return tr(QStringLiteral("diagnostics.explanation.") + code);
}

// The id sits in the middle of the key: "retry" would give "diagnostics.action.retryLabel", and
// diagnosticsActionDesc() would give "diagnostics.action.retryDesc". Both entries are needed for
// each action.
QString AppLocalizations::diagnosticsActionLabel(const QString& id) {
    return tr(QStringLiteral("diagnostics.action.") + id + QStringLiteral("Label"));
}

QString AppLocalizations::diagnosticsActionDesc(const QString& id) {
    return tr(QStringLiteral("diagnostics.action.") + id + QStringLiteral("Desc"));
}

QString AppLocalizations::keyboardShortcutsSection(const QString& id) {
    return tr(QStringLiteral("keyboardShortcuts.section.") + id);
}

QString AppLocalizations::keyboardShortcutsItem(const QString& id) {
    return tr(QStringLiteral("keyboardShortcuts.item.") + id);
}

// Localization::contextMenuLabel() applies the same dot rule for QML, so the two must change
// together.
QString AppLocalizations::contextMenuLabel(const QString& key) {
    return tr(key.contains(QLatin1Char('.')) ? key : QStringLiteral("contextMenu.") + key);
}

// The labels here are lookup values, not just display texts: a caller's label must be spelled as
// in this table, or it is shown untranslated.
QString AppLocalizations::youtubeExploreCategory(const QString& label) {
    static const QHash<QString, QString> keys{
        {QStringLiteral("Music"), QStringLiteral("youtubeExploreCategories.music")},
        {QStringLiteral("K-Pop"), QStringLiteral("youtubeExploreCategories.kpop")},
        {QStringLiteral("Gaming"), QStringLiteral("youtubeExploreCategories.gaming")},
        {QStringLiteral("AI"), QStringLiteral("youtubeExploreCategories.ai")},
        {QStringLiteral("Tech"), QStringLiteral("youtubeExploreCategories.tech")},
        {QStringLiteral("Football"), QStringLiteral("youtubeExploreCategories.football")},
        {QStringLiteral("Cooking"), QStringLiteral("youtubeExploreCategories.cooking")},
        {QStringLiteral("Workout"), QStringLiteral("youtubeExploreCategories.workout")},
        {QStringLiteral("Travel"), QStringLiteral("youtubeExploreCategories.travel")},
        {QStringLiteral("Funny"), QStringLiteral("youtubeExploreCategories.funny")},
        {QStringLiteral("Skincare"), QStringLiteral("youtubeExploreCategories.skincare")},
        {QStringLiteral("Drawing"), QStringLiteral("youtubeExploreCategories.drawing")},
        {QStringLiteral("Science"), QStringLiteral("youtubeExploreCategories.science")},
    };
    return selection(keys, label);
}

QString AppLocalizations::youtubeExploreTopic(const QString& label) {
    static const QHash<QString, QString> keys{
        {QStringLiteral("Lo-Fi Hip Hop"), QStringLiteral("youtubeExploreTopics.lofiHipHop")},
        {QStringLiteral("AI & ChatGPT"), QStringLiteral("youtubeExploreTopics.aiChatgpt")},
        {QStringLiteral("Workout Music"), QStringLiteral("youtubeExploreTopics.workoutMusic")},
        {QStringLiteral("Nature Sounds"), QStringLiteral("youtubeExploreTopics.natureSounds")},
        {QStringLiteral("Tech Reviews"), QStringLiteral("youtubeExploreTopics.techReviews")},
        {QStringLiteral("Cooking Shows"), QStringLiteral("youtubeExploreTopics.cookingShows")},
        {QStringLiteral("Travel Vlogs"), QStringLiteral("youtubeExploreTopics.travelVlogs")},
        {QStringLiteral("Live Concerts"), QStringLiteral("youtubeExploreTopics.liveConcerts")},
    };
    return selection(keys, label);
}

// The three arguments are totals of the same span, not its parts. For 3 hours and 5 minutes the
// caller passes minutes = 185 and hours = 3, which gives the hours text; passing minutes = 5 would
// give "5 minutes" and lose the hours.
QString AppLocalizations::diagnosticsTimeSpan(qint64 days, qint64 hours, qint64 minutes) {
    if (minutes < 60)
        return tr(QStringLiteral("diagnostics.timeSpanMinutes"), {},
                  {{QStringLiteral("count"), QString::number(minutes)}});
    // 23 hours still read as hours; from 24 on the day count is used.
    if (hours < 24)
        return tr(QStringLiteral("diagnostics.timeSpanHours"), {},
                  {{QStringLiteral("count"), QString::number(hours)}});
    return tr(QStringLiteral("diagnostics.timeSpanDays"), {},
              {{QStringLiteral("count"), QString::number(days)}});
}

// Two plural texts are built first and then placed into a third, because items and groups each
// need a form of their own: 1 group with 5 items takes two different counts.
QString AppLocalizations::mixedBatchAddedItemsInGroups(qint64 groups, qint64 items) {
    const QString itemsText = trPlural(QStringLiteral("mixedBatch.addedItems"), items,
                                       {{QStringLiteral("count"), QString::number(items)}});
    const QString groupsText = trPlural(QStringLiteral("mixedBatch.addedGroups"), groups,
                                        {{QStringLiteral("count"), QString::number(groups)}});
    return tr(QStringLiteral("mixedBatch.addedItemsInGroups"), {},
              {{QStringLiteral("items"), itemsText}, {QStringLiteral("groups"), groupsText}});
}

// `posts` selects between two complete sentences instead of inserting a translated noun, so each
// language can word both freely. The cancel texts below do the same.
QString AppLocalizations::playlistExecutionCancelCompleted(qint64 completed, qint64 total, bool posts) {
    return tr(posts ? QStringLiteral("playlistExecution.cancelCompletedPosts")
                    : QStringLiteral("playlistExecution.cancelCompletedItems"),
              {},
              {{QStringLiteral("completed"), QString::number(completed)},
               {QStringLiteral("total"), QString::number(total)}});
}

QString AppLocalizations::playlistExecutionCancelCount(qint64 count, bool posts) {
    return tr(posts ? QStringLiteral("playlistExecution.cancelCountPosts")
                    : QStringLiteral("playlistExecution.cancelCountItems"),
              {}, {{QStringLiteral("count"), QString::number(count)}});
}

QString AppLocalizations::playlistExecutionCancelEffect(bool posts) {
    return tr(posts ? QStringLiteral("playlistExecution.cancelEffectPosts")
                    : QStringLiteral("playlistExecution.cancelEffectItems"));
}

QString AppLocalizations::playlistExecutionCancelRemaining(qint64 count, bool posts) {
    return tr(posts ? QStringLiteral("playlistExecution.cancelRemainingPosts")
                    : QStringLiteral("playlistExecution.cancelRemainingItems"),
              {}, {{QStringLiteral("count"), QString::number(count)}});
}

// The text is stored as a suffix and may begin with white space that separates it from what
// precedes it. Here it stands alone, so that space is cut off.
QString AppLocalizations::itemsSkipped(qint64 count) {
    const QString text = trPlural(QStringLiteral("libraryExplorer.itemsSkippedSuffix"), count,
                                  {{QStringLiteral("count"), QString::number(count)}});
    // The bounds test comes before at(), which keeps an empty or all-space text in range; the
    // result is then empty.
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return text.mid(start);
}

} // namespace korvel
