#pragma once

#include "features/player/domain/subtitle_search_client.h"
#include "features/player/presentation/subtitle_search_results.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

class PreferenceStore;

struct SubtitleSearchSheetState {
    Q_GADGET
    QML_VALUE_TYPE(subtitleSearchSheetState)
    QML_UNCREATABLE("Read from SubtitleSearchSheetModel.state")
    Q_PROPERTY(bool loading MEMBER loading)
    Q_PROPERTY(bool searching MEMBER searching)
    Q_PROPERTY(bool downloading MEMBER downloading)
    Q_PROPERTY(qint64 downloadingFileId READ downloadingId)
    Q_PROPERTY(bool hasSavedKey READ hasSavedKey)
    Q_PROPERTY(QString errorKey MEMBER errorKey)
public:
    bool loading = true;
    bool searching = false;
    bool downloading = false;
    std::optional<qint64> downloadingFileId;
    std::optional<QString> savedApiKey;
    // A translation key; empty for none.
    QString errorKey;

    qint64 downloadingId() const { return downloadingFileId.value_or(-1); }
    bool hasSavedKey() const { return savedApiKey.has_value(); }
    bool operator==(const SubtitleSearchSheetState&) const = default;
};

// What the sheet reaches: the store of the last language, and the subtitle
// service with the user's key.
struct SubtitleSearchServices {
    std::shared_ptr<PreferenceStore> preferences;
    std::shared_ptr<SubtitleSearchClient> subtitles;
};

// Where a subtitle of `language` for the media is saved: beside it, named
// after it with the language and ".srt"; a language that is no short tag of
// letters, digits and dashes becomes "sub".
QString subtitleFileFor(const QString& mediaPath, const QString& language);

// The online subtitle search for one video: the user's API key, a search by
// text and language, and the download of a hit next to the video.
class SubtitleSearchSheetModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the video player")
    Q_PROPERTY(korvel::SubtitleSearchSheetState state READ state NOTIFY stateChanged)
    Q_PROPERTY(korvel::SubtitleSearchResults* results READ results CONSTANT)
    Q_PROPERTY(QString apiKey MEMBER m_apiKeyField NOTIFY fieldsChanged)
    Q_PROPERTY(QString query MEMBER m_queryField NOTIFY fieldsChanged)
    Q_PROPERTY(QString language MEMBER m_languageField NOTIFY fieldsChanged)
public:
    static inline const QString lastLanguageKey = QStringLiteral("opensubtitles_last_lang");

    SubtitleSearchSheetModel(QString mediaPath, SubtitleSearchServices services, QObject* parent = nullptr);
    ~SubtitleSearchSheetModel() override;

    const SubtitleSearchSheetState& state() const { return m_state; }
    SubtitleSearchResults* results() const { return m_results; }
    QString apiKeyField() const { return m_apiKeyField; }
    QString queryField() const { return m_queryField; }
    QString languageField() const { return m_languageField; }
    void setFields(const QString& apiKey, const QString& query, const QString& language);

    // Reads the stored key and language.
    QCoro::Task<> load();
    QCoro::Task<> saveApiKey();
    QCoro::Task<> search();
    QCoro::Task<> download(SubtitleResult hit);

    Q_INVOKABLE void saveApiKeyLater();
    Q_INVOKABLE void changeApiKey();
    Q_INVOKABLE void searchLater();
    Q_INVOKABLE void downloadRow(int row);
    // The sheet is gone: what finishes later changes nothing on screen.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void stateChanged();
    void fieldsChanged();
    void apiKeySaved();
    // A subtitle file was written at `path` while the sheet was shown.
    void downloaded(const QString& path);
    // Then, once everyone has heard of the file, the sheet may go: QML
    // handlers hear a signal before C++ slots do.
    void saved();
    void closed();

private:
    void update(SubtitleSearchSheetState next);
    QString currentKey() const;
    QString errorKeyFor(const std::exception_ptr& error) const;

    QString m_mediaPath;
    SubtitleSearchServices m_services;
    SubtitleSearchResults* m_results;
    SubtitleSearchSheetState m_state;
    QString m_apiKeyField;
    QString m_queryField;
    QString m_languageField;
    bool m_shown = true;
};

} // namespace korvel
