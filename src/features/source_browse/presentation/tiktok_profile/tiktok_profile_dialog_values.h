/*
 * Plain value types that carry a finished snapshot of the dialog to QML. TikTokProfileView is the
 * root and holds lists of the two row types. Gadgets have no signals, so the page sees a change
 * when the owning model hands it a new view, not when a single field is edited.
 */
#pragma once

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// What the TikTok download profile dialog shows, as typed values its view reads.

// One output the profile can save, with its switch.
class TikTokProfileOutput {
    Q_GADGET
    QML_VALUE_TYPE(tikTokProfileOutput)
    QML_UNCREATABLE("Made by the TikTok profile dialog")
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(bool checked MEMBER checked)
public:
    // Identifies the row when its switch is toggled; it has to match a key of
    // TikTokProfileDialogState::outputBoxes exactly, or setOutput ignores the change.
    QString key;
    QString title;
    QString subtitle;
    bool checked = false;
    // Compares member by member, so a field added later takes part without further work.
    bool operator==(const TikTokProfileOutput&) const = default;
};

// One kind of file the resolved post offers.
class TikTokProfileOffered {
    Q_GADGET
    QML_VALUE_TYPE(tikTokProfileOffered)
    QML_UNCREATABLE("Made by the TikTok profile dialog")
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString label MEMBER label)
public:
    QString icon;
    QString label;
    bool operator==(const TikTokProfileOffered&) const = default;
};

// The whole dialog.
class TikTokProfileView {
    Q_GADGET
    QML_VALUE_TYPE(tikTokProfileView)
    QML_UNCREATABLE("Made by the TikTok profile dialog")
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QList<korvel::TikTokProfileOutput> outputs MEMBER outputs)
    Q_PROPERTY(bool createLibraryFolder MEMBER createLibraryFolder)
    Q_PROPERTY(QString saveLocationLabel MEMBER saveLocationLabel)
    // "loading", "failed", "none" or "resolved".
    Q_PROPERTY(QString post MEMBER post)
    Q_PROPERTY(QString filesText MEMBER filesText)
    Q_PROPERTY(QList<korvel::TikTokProfileOffered> offered MEMBER offered)
    Q_PROPERTY(QString summaryHeading MEMBER summaryHeading)
    Q_PROPERTY(int chosenCount MEMBER chosenCount)
    Q_PROPERTY(QString saveTo MEMBER saveTo)
    Q_PROPERTY(QString libraryFolderValue MEMBER libraryFolderValue)
    Q_PROPERTY(QString primaryText MEMBER primaryText)
    Q_PROPERTY(bool applying MEMBER applying)
    Q_PROPERTY(bool canPress MEMBER canPress)
public:
    QString title;
    QList<TikTokProfileOutput> outputs;
    bool createLibraryFolder = false;
    // Has no separate state for a label that is not known yet, unlike the optional that the dialog
    // state returns while the destination loads.
    QString saveLocationLabel;
    // Text form of the four values of TikTokProfileDialogState::Post.
    QString post;
    QString filesText;
    QList<TikTokProfileOffered> offered;
    QString summaryHeading;
    int chosenCount = 0;
    QString saveTo;
    QString libraryFolderValue;
    QString primaryText;
    bool applying = false;
    // Off by default, so a view that has not been filled in offers nothing to press.
    bool canPress = false;
    // Covers the nested lists too, so one differing row makes two views unequal.
    bool operator==(const TikTokProfileView&) const = default;
};

} // namespace korvel
