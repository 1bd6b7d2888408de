/*
 * Asks where the downloads of one playlist should go and turns the answer into a scope object.
 * showPlaylistOrganizationDialog() reads the lists to offer, runs the dialog over a model and
 * returns that model's scope. The setters keep the choices and names, and proceed() starts
 * proceedTask(), which builds the scope first, then turns the suggestions off if asked, and stores
 * the scope just before the dialog finishes. A refused name or a failed switch-off sets the error
 * text and does not finish the dialog.
 */
#include "features/library/presentation/screens/playlist_organization_dialog.h"

#include "core/errors/result.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/download_runtime/domain/runtime/user_playlist_additions.h"
#include "features/library/domain/collection_name_policy.h"
#include "features/library/domain/library_organization_scope.h"
#include "features/library/domain/library_repository.h"
#include "features/library/presentation/library_texts.h"

#include <QSet>
#include <QUuid>
#include <QVariantMap>
#include <stdexcept>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kChoiceNone = u"none"_s;
const QString kChoiceNew = u"new"_s;
// A prefix: the id follows the colon, which keeps an id distinct from "none" and "new".
const QString kChoiceExisting = u"existing:"_s;
const QString kFormatErrorPrefix = u"FormatException: "_s;

// A refusal whose text is already the one to show.
class OrganizationRefusal final : public std::runtime_error {
public:
    explicit OrganizationRefusal(const QString& text)
        : std::runtime_error(text.toStdString())
    {
    }
};

QVariantMap choiceEntry(const QString& value, const QString& text)
{
    return {{u"value"_s, value}, {u"text"_s, text}};
}

// Gives "abc" for "existing:abc" and nothing for "none" or "new", so the scope gets an id just for
// an existing entry.
std::optional<QString> chosenExistingId(const QString& choice)
{
    if (!choice.startsWith(kChoiceExisting))
        return std::nullopt;
    return choice.mid(kChoiceExisting.size());
}

// A list the dialog offers; a failed read offers none.
template <class T>
QCoro::Task<QList<T>> offeredListOrEmpty(QCoro::Task<Result<QList<T>>> reading)
{
    // Reading can fail in two ways: the task throws, which caught() turns into a failed outer
    // result, or it returns a failed Result. Both give an empty list, and a success has to be
    // unwrapped twice.
    auto waiting = caught(std::move(reading));
    const Caught<Result<QList<T>>> read = co_await std::move(waiting);
    if (read.isFailure() || read.dataOrThrow().isFailure())
        co_return QList<T>{};
    co_return read.dataOrThrow().dataOrThrow();
}

} // namespace

QString collectionPathLabel(const LibraryCollection& collection, const QList<LibraryCollection>& all)
{
    QStringList names{collection.name};
    // Holding the collection's own id from the start ends the walk at once when a collection names
    // itself as its parent.
    QSet<QString> seen{collection.id};
    std::optional<QString> parent = collection.parentId;
    while (parent && !seen.contains(*parent)) {
        const auto found = std::find_if(all.cbegin(), all.cend(),
                                        [&parent](const LibraryCollection& c) { return c.id == *parent; });
        if (found == all.cend())
            break;
        seen.insert(found->id);
        // Parents are met from the inside out, so each goes in front: C, then B / C, then A / B /
        // C.
        names.prepend(found->name);
        parent = found->parentId;
    }
    return names.join(u" / "_s);
}

PlaylistOrganizationDialogModel::PlaylistOrganizationDialogModel(Contents contents)
    : m_contents(std::move(contents))
    , m_collectionChoice(kChoiceNone)
    , m_playlistChoice(kChoiceNone)
{
    // The translations and the switch are called later without a check, so a missing one is
    // refused here.
    if (!m_contents.tr)
        throw std::invalid_argument("PlaylistOrganizationDialogModel needs the translations");
    if (!m_contents.suggestions)
        throw std::invalid_argument("PlaylistOrganizationDialogModel needs the suggestions switch");
    const TextLookup& tr = m_contents.tr;
    const QString title = m_contents.playlistTitle.trimmed();
    // Both new names start as the trimmed playlist title, or as a translated default when the
    // title is blank.
    const QString defaultName = title.isEmpty() ? tr(u"organizeDownloads.newPlaylistDefault"_s) : title;
    m_collectionName = defaultName;
    m_playlistName = defaultName;
    m_collectionEntries = {choiceEntry(kChoiceNone, tr(u"organizeDownloads.noneUnsorted"_s)),
                           choiceEntry(kChoiceNew, tr(u"organizeDownloads.createNew"_s))};
    for (const LibraryCollection& c : m_contents.collections)
        m_collectionEntries.append(choiceEntry(kChoiceExisting + c.id, collectionPathLabel(c, m_contents.collections)));
    m_playlistEntries = {choiceEntry(kChoiceNone, tr(u"home.advancedDefaults.none"_s)),
                         choiceEntry(kChoiceNew, tr(u"organizeDownloads.createNew"_s))};
    for (const UserPlaylistSummary& p : m_contents.playlists)
        m_playlistEntries.append(choiceEntry(kChoiceExisting + p.playlistId, p.title));
}

void PlaylistOrganizationDialogModel::chooseCollection(const QString& choice)
{
    if (choice.isEmpty() || choice == m_collectionChoice)
        return;
    m_collectionChoice = choice;
    Q_EMIT changed();
}

void PlaylistOrganizationDialogModel::choosePlaylist(const QString& choice)
{
    if (choice.isEmpty() || choice == m_playlistChoice)
        return;
    m_playlistChoice = choice;
    Q_EMIT changed();
}

void PlaylistOrganizationDialogModel::setCollectionName(const QString& name)
{
    if (name == m_collectionName)
        return;
    m_collectionName = name;
    Q_EMIT changed();
}

void PlaylistOrganizationDialogModel::setPlaylistName(const QString& name)
{
    if (name == m_playlistName)
        return;
    m_playlistName = name;
    Q_EMIT changed();
}

void PlaylistOrganizationDialogModel::setDisableSuggestions(bool on)
{
    if (on == m_disableSuggestions)
        return;
    m_disableSuggestions = on;
    Q_EMIT changed();
}

void PlaylistOrganizationDialogModel::setError(QString text)
{
    m_errorText = std::move(text);
    Q_EMIT changed();
}

void PlaylistOrganizationDialogModel::proceed()
{
    // While the switch-off is under way or after the dialog has ended, another press does nothing,
    // so two runs cannot overlap.
    if (m_busy || isFinished())
        return;
    detach(proceedTask(), this);
}

std::shared_ptr<LibraryOrganizationScope> PlaylistOrganizationDialogModel::chosenScope() const
{
    const TextLookup& tr = m_contents.tr;
    std::optional<LibraryProvisionalCollection> newCollection;
    if (m_collectionChoice == kChoiceNew) {
        NormalizedCollectionName name;
        try {
            name = CollectionNamePolicy::normalize(m_collectionName);
        } catch (const CollectionNameException& refused) {
            throw OrganizationRefusal(collectionNameProblemText(refused.problem(), tr));
        }
        // Compares normalized keys, not the typed text, and only with collections that have no
        // parent, since the new one becomes top-level. A "Mix" inside another collection does not
        // block a new "Mix".
        for (const LibraryCollection& c : m_contents.collections)
            if (!c.parentId && c.nameKey == name.key)
                throw OrganizationRefusal(tr(u"organizeDownloads.nameTaken"_s));
        // The id is made here, but this method writes nothing to the library.
        newCollection = LibraryProvisionalCollection{newLibraryCollectionId(), name.name, std::nullopt};
    }
    std::optional<QString> newPlaylistTitle;
    if (m_playlistChoice == kChoiceNew) {
        newPlaylistTitle = m_playlistName.trimmed();
        if (newPlaylistTitle->isEmpty())
            throw OrganizationRefusal(tr(u"organizeDownloads.playlistNameEmpty"_s));
    }
    // At most one of the existing id and the new collection is set, because both come from the
    // same choice; with "none" neither is.
    auto scope = std::make_shared<LibraryOrganizationScope>(chosenExistingId(m_collectionChoice), std::nullopt,
                                                            std::move(newCollection), chosenExistingId(m_playlistChoice));
    if (newPlaylistTitle)
        scope->setNewUserPlaylist(u"user_"_s + QUuid::createUuid().toString(QUuid::WithoutBraces), *newPlaylistTitle);
    return scope;
}

QCoro::Task<> PlaylistOrganizationDialogModel::proceedTask()
{
    const Lifetime life(this);
    std::shared_ptr<LibraryOrganizationScope> scope;
    try {
        // Built before the suggestions are touched, so a refused name changes nothing.
        scope = chosenScope();
    } catch (const OrganizationRefusal& refused) {
        setError(QString::fromStdString(refused.what()));
        co_return;
    }
    if (m_disableSuggestions) {
        // Set before the wait, so proceed() refuses another run and the dialog can show that it is
        // busy.
        m_busy = true;
        Q_EMIT changed();
        auto disabling = caught(m_contents.suggestions->turnOff());
        const Caught<void> disabled = co_await std::move(disabling);
        // The model may have been destroyed during the wait, so its members are touched only after
        // this check.
        if (!life)
            co_return;
        m_busy = false;
        if (disabled.isFailure()) {
            QString text = korvel::errorText(disabled.exceptionOrNull());
            // "FormatException: bad value" is shown as "bad value".
            const qsizetype at = text.indexOf(kFormatErrorPrefix);
            if (at >= 0)
                text.remove(at, kFormatErrorPrefix.size());
            setError(text);
            co_return;
        }
        Q_EMIT changed();
    }
    // The dialog may have ended while the switch-off was awaited; a scope stored now would turn a
    // cancel into an answer.
    if (isFinished())
        co_return;
    // Stored before finish(), because the waiting caller reads scope() once the dialog has ended.
    m_scope = std::move(scope);
    finish();
}

QCoro::Task<std::shared_ptr<LibraryOrganizationScope>>
showPlaylistOrganizationDialog(QPointer<QObject> context, PlaylistOrganizationSources sources, int alreadyDownloaded,
                               QString playlistTitle)
{
    PlaylistOrganizationDialogModel::Contents contents;
    if (sources.library) {
        auto listing = offeredListOrEmpty(sources.library->getCollections());
        contents.collections = co_await std::move(listing);
    }
    if (sources.playlists) {
        auto listing = offeredListOrEmpty(sources.playlists->getUserPlaylists());
        contents.playlists = co_await std::move(listing);
    }
    // The reads take time, and without the context there is no window left to ask over.
    if (!context)
        co_return std::shared_ptr<LibraryOrganizationScope>{};
    contents.playlistTitle = std::move(playlistTitle);
    contents.alreadyDownloaded = alreadyDownloaded;
    contents.suggestions = std::move(sources.suggestions);
    contents.tr = std::move(sources.tr);
    DialogModelPtr<PlaylistOrganizationDialogModel> model(new PlaylistOrganizationDialogModel(std::move(contents)));
    auto showing = runDialogFrom(context, QUrl(u"qrc:/qt/qml/Korvel/Library/PlaylistOrganizationDialog.qml"_s),
                                 model.get());
    co_await std::move(showing);
    co_return model->scope();
}

} // namespace korvel
