#pragma once

#include "features/url_intake/domain/classified_link.h"
#include "features/download_submission/domain/home_download_road.h"
#include "features/download_model/domain/services/url_classifier_service.h"
#include "features/url_intake/presentation/hero_download_admission.h"
#include "features/url_intake/presentation/intake_prompter.h"
#include "features/url_intake/presentation/single_url_road.h"
#include "features/url_intake/presentation/source_dispatch.h"
#include "features/url_intake/presentation/start_checks.h"
#include "features/url_intake/presentation/url_field.h"

#include <QObject>
#include <memory>
#include <optional>

namespace korvel {

// The header's start, one at a time: an empty field pastes the clipboard
// first; a single link passes the start checks (the save folder, or the
// library's destination for a brand with one); single media in automatic
// mode goes to a one-item source execution, everything else down the
// single-URL road.
class UrlFieldStart final : public QObject {
    Q_OBJECT
public:
    // The ports of the download road this flow uses.
    struct RoadPorts {
        std::shared_ptr<IntakeSettings> settings;
        std::shared_ptr<HomeLibraryServices> library;
    };

    // `flow` ends once the home flows are disposed.
    UrlFieldStart(RoadPorts ports, std::shared_ptr<IntakePrompter> prompter, UrlField& field,
                  const UrlClassifierService& classifier, StartChecks& checks, SourceDispatch& dispatch,
                  SingleUrlRoad& single, Lifetime flow, QObject* parent = nullptr);

    // A start asked for while one runs is dropped.
    QCoro::Task<> start();
    bool isBusy() const { return m_admission.isBusy(); }

Q_SIGNALS:
    void busyChanged();

private:
    QCoro::Task<> run();
    // Hands a single media link in automatic mode to a one-item source
    // execution; a library brand passes its download destination, any other
    // the folder its start checks admitted. `input` is the field's text as
    // the start classified it.
    QCoro::Task<bool> handOverToSourceExecution(ClassifiedLink input, std::optional<QString> libraryFolder,
                                                std::optional<QString> admittedFolder);

    RoadPorts m_ports;
    std::shared_ptr<IntakePrompter> m_prompter;
    UrlField& m_field;
    const UrlClassifierService& m_classifier;
    StartChecks& m_checks;
    SourceDispatch& m_dispatch;
    SingleUrlRoad& m_single;
    Lifetime m_flow;
    HeroDownloadAdmission m_admission;
};

} // namespace korvel
