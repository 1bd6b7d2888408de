#pragma once

#include "features/command_bar/presentation/dialog_host.h"

#include <QtQml/qqmlregistration.h>
#include <optional>

namespace korvel {

// The name of a user playlist, asked when it is made or renamed: it ends
// with the text trimmed, which is never empty, or with nothing when cancelled.
class PlaylistNameDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through askPlaylistName")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(QString initialText READ initialText CONSTANT)

public:
    PlaylistNameDialogModel(QString title, QString confirmLabel, QString initialText);
    QString title() const { return m_title; }
    QString confirmLabel() const { return m_confirmLabel; }
    QString initialText() const { return m_initialText; }
    const std::optional<QString>& name() const { return m_name; }
    Q_INVOKABLE void accept(const QString& text);

private:
    QString m_title;
    QString m_confirmLabel;
    QString m_initialText;
    std::optional<QString> m_name;
};

// The question before a user playlist goes (its files stay): true only when confirmed.
class PlaylistDeleteDialogModel final : public korvel::DialogModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through confirmPlaylistDelete")
    Q_PROPERTY(QString playlistTitle READ playlistTitle CONSTANT)

public:
    explicit PlaylistDeleteDialogModel(QString playlistTitle)
        : m_playlistTitle(std::move(playlistTitle)) {}
    QString playlistTitle() const { return m_playlistTitle; }
    bool confirmed() const { return m_confirmed; }
    Q_INVOKABLE void confirm();

private:
    QString m_playlistTitle;
    bool m_confirmed = false;
};

QCoro::Task<std::optional<QString>> askPlaylistName(QPointer<QObject> context, QString title,
                                                    QString confirmLabel, QString initialText);
QCoro::Task<bool> confirmPlaylistDelete(QPointer<QObject> context, QString playlistTitle);

} // namespace korvel
