#include "features/home/presentation/home_delete_dialogs.h"

#include "core/l10n/app_localizations.h"
#include "features/command_bar/presentation/confirm_choice_dialogs.h"

namespace korvel {

namespace {

using Choice = DownloadDeleteDialogs::Choice;

QString text(const QString& key, const QString& name = {}, const QString& value = {})
{
    AppLocalizations::NamedArgs named;
    if (!name.isEmpty())
        named.append({name, value});
    return AppLocalizations::tr(key, {}, named);
}

QCoro::Task<Choice> choiceOf(QCoro::Task<std::optional<bool>> question)
{
    const std::optional<bool> deleteFiles = co_await std::move(question);
    if (!deleteFiles)
        co_return Choice::cancel;
    co_return *deleteFiles ? Choice::fileAndRecord : Choice::recordOnly;
}

} // namespace

QCoro::Task<Choice> HomeDeleteDialogs::askOne(QPointer<QObject> view, QString filename)
{
    return choiceOf(askDeleteFiles(view, text(QStringLiteral("downloads.deleteDialogTitle")),
                                   text(QStringLiteral("downloads.deleteDialogMessage"), QStringLiteral("filename"),
                                        filename),
                                   text(QStringLiteral("downloads.deleteRecordOnly")),
                                   text(QStringLiteral("downloads.deleteFileAndRecord"))));
}

QCoro::Task<Choice> HomeDeleteDialogs::askMany(QPointer<QObject> view, int count)
{
    return choiceOf(askDeleteFiles(view,
                                   text(QStringLiteral("batchOps.deleteConfirmTitle"), QStringLiteral("count"),
                                        QString::number(count)),
                                   text(QStringLiteral("batchOps.deleteConfirmBody")),
                                   text(QStringLiteral("batchOps.deleteConfirmKeepFiles")),
                                   text(QStringLiteral("batchOps.deleteConfirmDeleteFiles"))));
}

QCoro::Task<bool> HomeDeleteDialogs::confirmCleanMissing(QPointer<QObject> view, int count)
{
    // Only records go: the question offers keeping the files, which are gone anyway.
    auto asking = askDeleteFiles(view, text(QStringLiteral("downloads.cleanMissing")),
                                 text(QStringLiteral("batchOps.deleteConfirmTitle"), QStringLiteral("count"),
                                      QString::number(count)) +
                                     QLatin1Char('\n') + text(QStringLiteral("batchOps.deleteConfirmKeepFiles")),
                                 text(QStringLiteral("downloads.deleteRecordOnly")), QString());
    const std::optional<bool> answer = co_await std::move(asking);
    co_return answer.has_value();
}

} // namespace korvel
