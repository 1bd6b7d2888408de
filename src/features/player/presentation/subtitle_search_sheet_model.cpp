/*
 * Drives the subtitle search for one media file: it loads and saves an API key, runs searches and
 * writes a chosen hit beside the media. A change copies m_state, edits the copy and hands it to
 * update(), which signals only a real difference. After a wait the model's coroutines go on only
 * if the object still exists and close() has not been called. QML starts them detached, through
 * the Later methods and downloadRow().
 */
#include "features/player/presentation/subtitle_search_sheet_model.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/durable_file.h"
#include "features/player/presentation/subtitle_search_results.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

const QString defaultLanguage = u"en"_s;

// Fetches the file and writes it; runs on what it was given, so a download
// the sheet no longer waits for still ends in its file.
QCoro::Task<QString> fetchAndSave(std::shared_ptr<SubtitleSearchClient> subtitles, QString key, qint64 fileId,
                                  QString target)
{
    // The coroutine owns its arguments, so the client stays alive here even after the model that
    // started the download is gone.
    auto fetching = subtitles->fetch(std::move(key), fileId);
    const QString text = co_await std::move(fetching);
    QByteArray bytes = text.toUtf8();
    // The write runs on a pool thread so that a slow disk does not hold up the caller. An
    // exception there comes back as text and is thrown again below; an empty optional means the
    // file was written.
    QFuture<std::optional<QString>> writing = QtConcurrent::run([target, bytes = std::move(bytes)] {
        try {
            writeFileDurably(target, bytes);
            return std::optional<QString>();
        } catch (...) {
            return std::optional<QString>(errorText(std::current_exception()));
        }
    });
    const std::optional<QString> failure = co_await std::move(writing);
    if (failure)
        throw PlainException(*failure);
    co_return target;
}

} // namespace

QString subtitleFileFor(const QString& mediaPath, const QString& language)
{
    // The whole language must match, which keeps dots and path separators out of the file name:
    // "pt-BR" passes, "../x" becomes "sub".
    static const QRegularExpression tag(QRegularExpression::anchoredPattern(u"[A-Za-z0-9-]{1,12}"_s));
    const QFileInfo media(mediaPath);
    const QString name = media.fileName();
    // Just the last extension is dropped: "Film.part1.mkv" with "en" gives "Film.part1.en.srt". A
    // name without a dot is kept whole.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot < 0 ? name : name.left(dot);
    const QString suffix = tag.match(language).hasMatch() ? language : u"sub"_s;
    return QDir(media.absolutePath()).filePath(base + u'.' + suffix + u".srt"_s);
}

SubtitleSearchSheetModel::SubtitleSearchSheetModel(QString mediaPath, SubtitleSearchServices services,
                                                   QObject* parent)
    : QObject(parent)
    , m_mediaPath(std::move(mediaPath))
    , m_services(std::move(services))
    , m_results(new SubtitleSearchResults(this))
{
    // Checked once here, because the coroutines use both pointers without testing them.
    if (!m_services.preferences || !m_services.subtitles)
        throw std::invalid_argument("The subtitle search needs its preferences and the subtitle service");
    // The first query is the file name without its last extension, so "Film.2020.mkv" starts as
    // "Film.2020".
    m_queryField = QFileInfo(m_mediaPath).completeBaseName();
}

SubtitleSearchSheetModel::~SubtitleSearchSheetModel() = default;

void SubtitleSearchSheetModel::setFields(const QString& apiKey, const QString& query, const QString& language)
{
    // The three fields are announced with one signal, even when none of them differs.
    m_apiKeyField = apiKey;
    m_queryField = query;
    m_languageField = language;
    Q_EMIT fieldsChanged();
}

void SubtitleSearchSheetModel::update(SubtitleSearchSheetState next)
{
    if (next == m_state)
        return;
    m_state = std::move(next);
    Q_EMIT stateChanged();
}

QString SubtitleSearchSheetModel::currentKey() const
{
    // A saved key wins over the typed one; the field counts only while no key is saved.
    return m_state.savedApiKey.value_or(m_apiKeyField.trimmed());
}

QString SubtitleSearchSheetModel::errorKeyFor(const std::exception_ptr& error) const
{
    try {
        // Rethrowing gives access to the type inside the pointer, which must not be null; callers
        // come here only after a failure. A timeout returns its own message key without a log
        // entry, and anything else is logged and gets the general one.
        std::rethrow_exception(error);
    } catch (const OpenSubtitlesTimeout&) {
        return u"errors.timeout"_s;
    } catch (...) {
    }
    appLogger().warning(u"Subtitle search failed: "_s + errorText(error));
    return u"subtitleSearch.error"_s;
}

QCoro::Task<> SubtitleSearchSheetModel::load()
{
    const Lifetime life(this);
    auto asking = m_services.subtitles->readApiKey();
    auto reading = caught(std::move(asking));
    const auto key = co_await std::move(reading);
    // The order matters: m_shown is a member and may be read only when life says the object still
    // exists.
    if (!life || !m_shown)
        co_return;
    // A failed read and a missing key both end as an empty string, so the sheet then has no saved
    // key and shows no error.
    const QString stored = key.dataOrNull().value_or(std::nullopt).value_or(QString());
    QString language = defaultLanguage;
    try {
        language = m_services.preferences->getString(lastLanguageKey).value_or(defaultLanguage);
    } catch (...) {
        appLogger().debug(u"The last subtitle language is unreadable: "_s + errorText(std::current_exception()));
    }
    SubtitleSearchSheetState next = m_state;
    next.savedApiKey = stored.isEmpty() ? std::nullopt : std::optional<QString>(stored);
    next.loading = false;
    // The fields are filled before the state drops its loading flag, so whoever reacts to
    // stateChanged finds them ready. The query is passed back unchanged.
    setFields(stored, m_queryField, language);
    update(std::move(next));
}

QCoro::Task<> SubtitleSearchSheetModel::saveApiKey()
{
    const Lifetime life(this);
    const QString key = m_apiKeyField.trimmed();
    if (key.isEmpty())
        co_return;
    // A failed save throws out of this coroutine, so the key counts as saved only after the
    // service has taken it.
    co_await m_services.subtitles->saveApiKey(key);
    if (!life || !m_shown)
        co_return;
    SubtitleSearchSheetState next = m_state;
    next.savedApiKey = key;
    update(std::move(next));
    Q_EMIT apiKeySaved();
}

void SubtitleSearchSheetModel::changeApiKey()
{
    SubtitleSearchSheetState next = m_state;
    // Only this state forgets the key; the service is not told, so a later load() can read it
    // again.
    next.savedApiKey.reset();
    update(std::move(next));
}

QCoro::Task<> SubtitleSearchSheetModel::search()
{
    const Lifetime life(this);
    const QString key = currentKey();
    if (key.isEmpty()) {
        SubtitleSearchSheetState next = m_state;
        next.errorKey = u"subtitleSearch.apiKeyRequired"_s;
        update(std::move(next));
        co_return;
    }
    const QString query = m_queryField.trimmed();
    // A blank query ends without a message, unlike a missing key.
    if (query.isEmpty() || m_state.searching)
        co_return;
    QString language = m_languageField.trimmed();
    if (language.isEmpty())
        language = defaultLanguage;
    // Stored before the search runs, so the choice is remembered even when the search fails.
    co_await m_services.preferences->setString(lastLanguageKey, language);
    if (!life || !m_shown)
        co_return;
    SubtitleSearchSheetState next = m_state;
    next.searching = true;
    next.errorKey.clear();
    update(std::move(next));
    // The old hits go first, so no row of the previous search can be picked while this one runs.
    m_results->reset({});
    auto asking = m_services.subtitles->search(key, query, language);
    auto searching = caught(std::move(asking));
    const auto found = co_await std::move(searching);
    if (!life || !m_shown)
        co_return;
    // Copied anew after the wait: a download may have started or ended meanwhile, and the earlier
    // copy would undo its flags.
    next = m_state;
    next.searching = false;
    if (found.isSuccess()) {
        m_results->reset(found.dataOrThrow());
        // An empty answer is a success, but it still needs a message to explain the empty list.
        if (found.dataOrThrow().isEmpty())
            next.errorKey = u"subtitleSearch.noResults"_s;
    } else {
        next.errorKey = errorKeyFor(found.exceptionOrNull());
    }
    update(std::move(next));
}

QCoro::Task<> SubtitleSearchSheetModel::download(SubtitleResult hit)
{
    const Lifetime life(this);
    const QString key = currentKey();
    // One download runs at a time; a second request is dropped, not queued.
    if (key.isEmpty() || m_state.downloading)
        co_return;
    SubtitleSearchSheetState next = m_state;
    next.downloading = true;
    next.downloadingFileId = hit.fileId;
    next.errorKey.clear();
    update(std::move(next));
    // Named, not temporaries: GCC 12 mishandles temporaries in coroutine calls.
    std::shared_ptr<SubtitleSearchClient> subtitles = m_services.subtitles;
    QString target = subtitleFileFor(m_mediaPath, hit.language);
    auto fetching = fetchAndSave(std::move(subtitles), key, hit.fileId, std::move(target));
    auto saving = caught(std::move(fetching));
    const auto saved = co_await std::move(saving);
    if (!life || !m_shown)
        co_return;
    next = m_state;
    next.downloading = false;
    next.downloadingFileId.reset();
    if (saved.isFailure())
        next.errorKey = errorKeyFor(saved.exceptionOrNull());
    update(std::move(next));
    if (saved.isSuccess()) {
        const QString path = saved.dataOrThrow();
        Q_EMIT downloaded(path);
        // The local result called saved hides the signal of that name, hence the this->.
        Q_EMIT this->saved();
    }
}

void SubtitleSearchSheetModel::saveApiKeyLater() { detach(saveApiKey(), this); }

void SubtitleSearchSheetModel::searchLater() { detach(search(), this); }

void SubtitleSearchSheetModel::downloadRow(int row)
{
    if (row < 0 || row >= m_results->results().size())
        return;
    // The hit is passed by value, so a new search that resets the list does not disturb a running
    // download.
    detach(download(m_results->results().at(row)), this);
}

void SubtitleSearchSheetModel::close()
{
    if (!m_shown)
        return;
    // Nothing sets this back to true, so closed() is sent at most once and a closed model stays
    // closed.
    m_shown = false;
    Q_EMIT closed();
}

} // namespace korvel
