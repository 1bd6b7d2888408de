#pragma once

#include "features/url_intake/domain/classified_link.h"
#include "features/download_submission/domain/home_download_road.h"
#include "features/download_submission/domain/start_input_check.h"
#include "features/url_intake/presentation/intake_prompter.h"

#include <QObject>
#include <memory>
#include <optional>

namespace korvel {

class UrlFieldHints;

// What a start must pass before anything starts: a link short enough for
// every tool, a save folder that can take files (the default one made on
// first use, a chosen one that is gone replaced through the folder picker)
// and, for a brand with a Library Root, a library that admits the start.
class StartChecks final : public QObject {
public:
    // The ports of the download road this flow uses.
    struct RoadPorts {
        std::shared_ptr<IntakeSettings> settings;
        std::shared_ptr<DownloadEnvironment> environment;
        std::shared_ptr<IntakeTexts> texts;
        std::shared_ptr<StartNotices> notices;
        std::shared_ptr<IntakeReports> reports;
        std::shared_ptr<HomeLibraryServices> library;
    };

    // `flow` ends once the home flows are disposed; `hints` shows
    // a message key under the URL field.
    StartChecks(RoadPorts ports, std::shared_ptr<IntakePrompter> prompter, Lifetime flow,
                UrlFieldHints& hints, QObject* parent = nullptr);

    // A link its classification found too long to hand to any tool is
    // refused with the field's message (none for a background request);
    // true when it was.
    bool refuseOverlongLink(const ClassifiedLink& input, bool background);
    // The save folder of a header start: the folder the start saves into
    // (the one picked when the set one is gone), none when the start may not go on.
    QCoro::Task<std::optional<QString>> admitSaveFolder();
    // A start that may open no dialog needs a confirmed root and downloads
    // that stay in the library.
    QCoro::Task<bool> libraryAdmitsAutomaticStart(SettingsState settings);
    // The download destination, fresh; none (after the error toast) when unavailable.
    QCoro::Task<std::optional<QString>> readLibraryDownloadDestination();

private:
    QCoro::Task<std::optional<QString>> replaceGoneSaveFolder(QString gone);
    void refuseSaveFolder(const QString& folder, SaveFolderState state, const QString& why);
    // The folder a header start saves into: the active preset's, else the setting's.
    QString headerSaveFolder() const;
    bool isDefaultSaveFolder(const QString& folder) const;
    bool isMounted() const { return bool(m_flow); }
    void log(LogLevel level, const QString& line) const;

    RoadPorts m_ports;
    std::shared_ptr<IntakePrompter> m_prompter;
    Lifetime m_flow;
    UrlFieldHints& m_hints;
};

} // namespace korvel
