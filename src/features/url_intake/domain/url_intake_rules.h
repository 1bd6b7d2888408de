#pragma once

#include "features/download_model/domain/services/batch_import_service.h"
#include "features/url_intake/domain/command_bar_intake.h"
#include "features/download_model/domain/services/url_classifier_service.h"

namespace korvel {

// The header's classification and batch parsing: the intake's own rules.
class UrlIntakeRules final : public CommandBarIntake {
public:
    SmartInputType classify(const QString& text) const override { return m_classifier.classify(text); }
    BatchImportResult parseUrls(const QString& text) const override { return BatchImportService::parseUrls(text); }

private:
    UrlClassifierService m_classifier;
};

} // namespace korvel
