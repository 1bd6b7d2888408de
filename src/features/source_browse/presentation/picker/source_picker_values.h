#pragma once

#include <QString>
#include <QStringList>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// What the source picker shows, piece by piece, as typed values its view
// reads; every text is ready to show and empty where nothing is shown.

// The failure view: why the first page could not be listed.
class SourcePickerFailure {
    Q_GADGET
    QML_VALUE_TYPE(sourcePickerFailure)
    QML_UNCREATABLE("Made by the source picker")
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString message MEMBER message)
    // The creator's page wants a sign-in: the recovery view replaces the failure.
    Q_PROPERTY(bool recovery MEMBER recovery)
public:
    QString title;
    QString message;
    bool recovery = false;
    bool operator==(const SourcePickerFailure&) const = default;
};

// A browser whose cookies can be read: stored value and display name.
class SourcePickerBrowser {
    Q_GADGET
    QML_VALUE_TYPE(sourcePickerBrowser)
    QML_UNCREATABLE("Made by the source picker")
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString name MEMBER name)
public:
    QString value;
    QString name;
    bool operator==(const SourcePickerBrowser&) const = default;
};

// The sign-in recovery: a browser's cookies or the platform's own sign-in.
class SourcePickerRecovery {
    Q_GADGET
    QML_VALUE_TYPE(sourcePickerRecovery)
    QML_UNCREATABLE("Made by the source picker")
    Q_PROPERTY(QString body MEMBER body)
    Q_PROPERTY(QString hint MEMBER hint)
    Q_PROPERTY(bool signIn MEMBER signIn)
    Q_PROPERTY(QString signInLabel MEMBER signInLabel)
    Q_PROPERTY(QList<korvel::SourcePickerBrowser> browsers MEMBER browsers)
public:
    QString body;
    QString hint;
    bool signIn = false;
    QString signInLabel;
    QList<SourcePickerBrowser> browsers;
    bool operator==(const SourcePickerRecovery&) const = default;
};

// The band over the results: the source's picture, names and counts.
class SourcePickerHeader {
    Q_GADGET
    QML_VALUE_TYPE(sourcePickerHeader)
    QML_UNCREATABLE("Made by the source picker")
    // False while no result is listed.
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(bool profile MEMBER profile)
    Q_PROPERTY(bool showOptions MEMBER showOptions)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool youtube MEMBER youtube)
    Q_PROPERTY(QString favicon MEMBER favicon)
    Q_PROPERTY(QString thumbnail MEMBER thumbnail)
    Q_PROPERTY(QString handle MEMBER handle)
    Q_PROPERTY(QString kindLine MEMBER kindLine)
    Q_PROPERTY(QString countLine MEMBER countLine)
    Q_PROPERTY(QString loadedLine MEMBER loadedLine)
public:
    bool shown = false;
    bool profile = false;
    bool showOptions = false;
    QString title;
    bool youtube = false;
    QString favicon;
    QString thumbnail;
    QString handle;
    QString kindLine;
    QString countLine;
    QString loadedLine;
    bool operator==(const SourcePickerHeader&) const = default;
};

// One output a TikTok creator's posts can be saved as.
class SourcePickerTile {
    Q_GADGET
    QML_VALUE_TYPE(sourcePickerTile)
    QML_UNCREATABLE("Made by the source picker")
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString output MEMBER output)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(bool checked MEMBER checked)
public:
    QString key;
    QString output;
    QString title;
    QString description;
    bool checked = false;
    bool operator==(const SourcePickerTile&) const = default;
};

// The download options: a preset and folders, or a TikTok creator's outputs.
class SourcePickerOptions {
    Q_GADGET
    QML_VALUE_TYPE(sourcePickerOptions)
    QML_UNCREATABLE("Made by the source picker")
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString advancedLabel MEMBER advancedLabel)
    Q_PROPERTY(bool tiktok MEMBER tiktok)
    // TikTok only.
    Q_PROPERTY(QList<korvel::SourcePickerTile> tiles MEMBER tiles)
    Q_PROPERTY(QStringList presets MEMBER presets)
    // -1 when the picked preset is not among them.
    Q_PROPERTY(int presetIndex MEMBER presetIndex)
    Q_PROPERTY(QString createFolderKey MEMBER createFolderKey)
    Q_PROPERTY(QString createFolderLabel MEMBER createFolderLabel)
    Q_PROPERTY(QString folderFieldLabel MEMBER folderFieldLabel)
    Q_PROPERTY(bool createFolder MEMBER createFolder)
    Q_PROPERTY(QString folderName MEMBER folderName)
    Q_PROPERTY(bool showPlayerPlaylist MEMBER showPlayerPlaylist)
    Q_PROPERTY(QString playerPlaylistKey MEMBER playerPlaylistKey)
    Q_PROPERTY(QString playerPlaylistLabel MEMBER playerPlaylistLabel)
    Q_PROPERTY(QString playerPlaylistFieldLabel MEMBER playerPlaylistFieldLabel)
    Q_PROPERTY(bool createPlayerPlaylist MEMBER createPlayerPlaylist)
    Q_PROPERTY(QString playerPlaylistName MEMBER playerPlaylistName)
public:
    bool enabled = false;
    QString key;
    QString title;
    QString advancedLabel;
    bool tiktok = false;
    QList<SourcePickerTile> tiles;
    QStringList presets;
    int presetIndex = -1;
    QString createFolderKey;
    QString createFolderLabel;
    QString folderFieldLabel;
    bool createFolder = false;
    QString folderName;
    bool showPlayerPlaylist = false;
    QString playerPlaylistKey;
    QString playerPlaylistLabel;
    QString playerPlaylistFieldLabel;
    bool createPlayerPlaylist = false;
    QString playerPlaylistName;
    bool operator==(const SourcePickerOptions&) const = default;
};

// One of a channel's tabs.
class SourcePickerTab {
    Q_GADGET
    QML_VALUE_TYPE(sourcePickerTab)
    QML_UNCREATABLE("Made by the source picker")
    Q_PROPERTY(QString scope MEMBER scope)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool selected MEMBER selected)
    // What is picked on the tab; 0 on the tab shown.
    Q_PROPERTY(int count MEMBER count)
public:
    QString scope;
    QString key;
    QString label;
    bool selected = false;
    int count = 0;
    bool operator==(const SourcePickerTab&) const = default;
};

// The line over the list: the page's check, the count picked and review.
class SourcePickerSummary {
    Q_GADGET
    QML_VALUE_TYPE(sourcePickerSummary)
    QML_UNCREATABLE("Made by the source picker")
    Q_PROPERTY(bool showPageCheck MEMBER showPageCheck)
    // 0 none, 1 some, 2 every selectable row of the page.
    Q_PROPERTY(int pageCheck MEMBER pageCheck)
    Q_PROPERTY(bool pageCheckEnabled MEMBER pageCheckEnabled)
    Q_PROPERTY(QString selectedText MEMBER selectedText)
    Q_PROPERTY(bool showReviewToggle MEMBER showReviewToggle)
    Q_PROPERTY(QString reviewLabel MEMBER reviewLabel)
    Q_PROPERTY(QString clearLabel MEMBER clearLabel)
    Q_PROPERTY(bool canUndo MEMBER canUndo)
    Q_PROPERTY(QString undoLabel MEMBER undoLabel)
public:
    bool showPageCheck = false;
    int pageCheck = 0;
    bool pageCheckEnabled = false;
    QString selectedText;
    bool showReviewToggle = false;
    QString reviewLabel;
    QString clearLabel;
    bool canUndo = false;
    QString undoLabel;
    bool operator==(const SourcePickerSummary&) const = default;
};

// The results table's columns, or the empty creator page in its place.
class SourcePickerTable {
    Q_GADGET
    QML_VALUE_TYPE(sourcePickerTable)
    QML_UNCREATABLE("Made by the source picker")
    Q_PROPERTY(QString titleColumn MEMBER titleColumn)
    Q_PROPERTY(QString column MEMBER column)
    Q_PROPERTY(int columnWidth MEMBER columnWidth)
    Q_PROPERTY(bool authorEmpty MEMBER authorEmpty)
    Q_PROPERTY(QString emptyTitle MEMBER emptyTitle)
    Q_PROPERTY(QString emptyBody MEMBER emptyBody)
public:
    QString titleColumn;
    QString column;
    int columnWidth = 190;
    bool authorEmpty = false;
    QString emptyTitle;
    QString emptyBody;
    bool operator==(const SourcePickerTable&) const = default;
};

// One entry of the page shown.
class SourcePickerRow {
    Q_GADGET
    QML_VALUE_TYPE(sourcePickerRow)
    QML_UNCREATABLE("Made by the source picker")
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool dimmed MEMBER dimmed)
    Q_PROPERTY(QString secondLine MEMBER secondLine)
    Q_PROPERTY(QString column MEMBER column)
    Q_PROPERTY(QString columnIcon MEMBER columnIcon)
    Q_PROPERTY(QString thumbnail MEMBER thumbnail)
    Q_PROPERTY(bool round MEMBER round)
    Q_PROPERTY(bool selectable MEMBER selectable)
    Q_PROPERTY(bool selected MEMBER selected)
    // "open", "download", "bell" or empty.
    Q_PROPERTY(QString action MEMBER action)
    Q_PROPERTY(QString actionTip MEMBER actionTip)
public:
    QString key;
    QString id;
    QString title;
    bool dimmed = false;
    QString secondLine;
    QString column;
    QString columnIcon;
    QString thumbnail;
    bool round = false;
    bool selectable = false;
    bool selected = false;
    QString action;
    QString actionTip;
    bool operator==(const SourcePickerRow&) const = default;
};

// One picked entry in the review list.
class SourcePickerReviewRow {
    Q_GADGET
    QML_VALUE_TYPE(sourcePickerReviewRow)
    QML_UNCREATABLE("Made by the source picker")
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString publisher MEMBER publisher)
    Q_PROPERTY(QString thumbnail MEMBER thumbnail)
public:
    QString id;
    QString title;
    QString publisher;
    QString thumbnail;
    bool operator==(const SourcePickerReviewRow&) const = default;
};

// The notice of a later page that failed while the earlier one stays shown.
class SourcePickerPageFailure {
    Q_GADGET
    QML_VALUE_TYPE(sourcePickerPageFailure)
    QML_UNCREATABLE("Made by the source picker")
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString retryLabel MEMBER retryLabel)
public:
    bool shown = false;
    QString text;
    QString retryLabel;
    bool operator==(const SourcePickerPageFailure&) const = default;
};

// Paging and the primary button under the list.
class SourcePickerFooter {
    Q_GADGET
    QML_VALUE_TYPE(sourcePickerFooter)
    QML_UNCREATABLE("Made by the source picker")
    Q_PROPERTY(bool showPaging MEMBER showPaging)
    Q_PROPERTY(QString previousLabel MEMBER previousLabel)
    Q_PROPERTY(QString nextLabel MEMBER nextLabel)
    Q_PROPERTY(QString pageLabel MEMBER pageLabel)
    Q_PROPERTY(bool previousEnabled MEMBER previousEnabled)
    Q_PROPERTY(bool nextEnabled MEMBER nextEnabled)
    Q_PROPERTY(QString primaryKey MEMBER primaryKey)
    Q_PROPERTY(QString primaryLabel MEMBER primaryLabel)
    Q_PROPERTY(bool primaryEnabled MEMBER primaryEnabled)
public:
    bool showPaging = false;
    QString previousLabel;
    QString nextLabel;
    QString pageLabel;
    bool previousEnabled = false;
    bool nextEnabled = false;
    QString primaryKey;
    QString primaryLabel;
    bool primaryEnabled = false;
    bool operator==(const SourcePickerFooter&) const = default;
};

} // namespace korvel
