#pragma once

#include "features/support/presentation/contact_support_model.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

struct SupportReport;

// The contact-support dialog: subject, message and the report, sent by mail
// to the brand's support address.
class ContactSupportDialog final {
public:
    struct Options {
        QString recipient;
        UrlOpener openUrl;
    };

    // The report as the dialog shows and sends it, with the failing URL.
    static QString reportText(const SupportReport& report, const std::optional<QString>& failingUrl);

    // Opens the dialog over the window of `context` (an item or a window made
    // by the QML engine) and completes when it closes.
    static QCoro::Task<void> show(QObject* context, SupportReport report, Options options,
                                  std::optional<QString> failingUrl = std::nullopt,
                                  std::optional<QString> initialSubject = std::nullopt);
};

} // namespace korvel
