#include "features/support/presentation/contact_support_dialog.h"

#include "core/ui/quick/controller_dialog.h"
#include "features/support/domain/support_report.h"

#include <QCoreApplication>

namespace korvel {

QString ContactSupportDialog::reportText(const SupportReport& report, const std::optional<QString>& failingUrl)
{
    QString text = report.toPlainText();
    if (failingUrl && !failingUrl->isEmpty())
        text += QStringLiteral("\nURL: ") + *failingUrl;
    return text;
}

QCoro::Task<void> ContactSupportDialog::show(QObject* context, SupportReport report, Options options,
                                             std::optional<QString> failingUrl, std::optional<QString> initialSubject)
{
    const QString subject =
        initialSubject.value_or(QCoreApplication::translate("contactSupport", "Support request"));
    auto* model = new ContactSupportModel(options.recipient, subject, reportText(report, failingUrl),
                                          std::move(options.openUrl));
    // When the window goes first, the dialog counts as closed; the model
    // outlives the dialog's bindings to it.
    auto showing = runControllerDialog(context, QUrl(QStringLiteral("qrc:/qt/qml/Korvel/Support/ContactSupportDialog.qml")),
                                       model, &ContactSupportModel::cancel, &ContactSupportModel::closed,
                                       QStringLiteral("model"));
    co_await std::move(showing);
}

} // namespace korvel
