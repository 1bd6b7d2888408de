/*
 * Maps library values and errors to translation keys and looks them up with the given function.
 * For a failed folder operation the exception is first reduced to a short key, which is then
 * looked up under the explorer's prefix; anything not recognised ends in the general failure text.
 */
#include "features/library/presentation/library_texts.h"

#include "core/utils/url/video_platform.h"

namespace korvel {

QString libraryPlatformLabel(const std::optional<QString>& platform, const TextLookup& tr)
{
    // Trimmed and lowercased first, so " Local " matches "local" and a missing platform is handled
    // like an empty one.
    const QString key = platform.value_or(QString()).trimmed().toLower();
    if (key == QLatin1String("local"))
        return tr(QStringLiteral("platforms.local"));
    const QString unknown = tr(QStringLiteral("platforms.unknown"));
    if (key.isEmpty() || key == QLatin1String("unknown"))
        return unknown;
    return VideoPlatformX::properName(key, unknown);
}

QString collectionNameProblemText(CollectionNameProblem problem, const TextLookup& tr)
{
    switch (problem) {
    case CollectionNameProblem::empty:
        return tr(QStringLiteral("organizeDownloads.nameEmpty"));
    case CollectionNameProblem::tooLong:
        return tr(QStringLiteral("organizeDownloads.nameTooLong"));
    case CollectionNameProblem::reserved:
        return tr(QStringLiteral("organizeDownloads.nameReserved"));
    case CollectionNameProblem::invalidCharacters:
        return tr(QStringLiteral("organizeDownloads.nameInvalidCharacters"));
    case CollectionNameProblem::trailingSpaceOrPeriod:
        break;
    }
    // trailingSpaceOrPeriod leaves the switch to get here, as would a value outside the enum.
    return tr(QStringLiteral("organizeDownloads.nameTrailing"));
}

namespace {
std::optional<QString> fieldError(const ValidationErrors& errors, const QString& field)
{
    // The first entry for the field wins if it is listed more than once.
    for (const auto& [name, problem] : errors)
        if (name == field)
            return problem;
    return std::nullopt;
}

QString folderFailureKey(const std::exception_ptr& error)
{
    const QString failed = QStringLiteral("folderOperationFailed");
    try {
        // Rethrowing is how the type behind an exception_ptr is reached. A null pointer throws
        // nothing and falls through to the general key.
        if (error)
            std::rethrow_exception(error);
    } catch (const AppException& e) {
        if (e.kind() != AppException::Kind::validation || !e.errors())
            return failed;
        // A problem with the name decides the outcome alone: even an unrecognised one returns the
        // general key, and the folder field is not looked at.
        if (const auto name = fieldError(*e.errors(), QStringLiteral("collectionName"))) {
            if (*name == QLatin1String("alreadyExists"))
                return QStringLiteral("collectionNameAlreadyExists");
            if (*name == QLatin1String("invalid"))
                return QStringLiteral("collectionNameInvalid");
            if (*name == QLatin1String("maxDepth"))
                return QStringLiteral("folderTooDeep");
            return failed;
        }
        // An absent folder error is an empty optional, which compares unequal to the text, so no
        // separate check is needed.
        if (fieldError(*e.errors(), QStringLiteral("folder")) == QStringLiteral("notEmpty"))
            return QStringLiteral("folderNotEmpty");
    } catch (...) {
    }
    return failed;
}
} // namespace

QString libraryFolderFailureMessage(const std::exception_ptr& error, const TextLookup& tr)
{
    // The key is put together here, for example "libraryExplorer.folderNotEmpty", so a search for
    // the full key will not find its use.
    return tr(QStringLiteral("libraryExplorer.") + folderFailureKey(error));
}

} // namespace korvel
