#pragma once

#include "core/config/brand_config.h"
#include "features/support/domain/failure_groups.h"
#include "features/support/presentation/support_view_values.h"

#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <utility>

namespace korvel {

class DismissedFailures;
class ErrorDiagnostics;
class SupportCookiesSource;
class SupportDownloadsSource;
class SupportFaqModel;
class SupportScreenActions;
template <class T>
class StateCell;

// What one support screen shows: the recent failure groups with their
// diagnosis, the tab it opened on, and the FAQ. Made for each visit and
// owned by the screen, so a new visit decides its tab again.
class SupportScreenModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by SupportScreenHost")
    Q_PROPERTY(bool problemsTab READ problemsTab WRITE setProblemsTab NOTIFY tabChanged)
    Q_PROPERTY(QList<korvel::SupportFailureCard> failures READ failures NOTIFY failuresChanged)
    Q_PROPERTY(int dismissedCount READ dismissedCount NOTIFY failuresChanged)
    Q_PROPERTY(korvel::SupportFaqModel* faq READ faq CONSTANT)
    // Underlined tabs, quick help and problems as rows, no page headers.
    Q_PROPERTY(bool rowPages READ rowPages CONSTANT)
public:
    struct Parts {
        std::shared_ptr<SupportDownloadsSource> downloads;
        std::shared_ptr<DismissedFailures> dismissed;
        std::shared_ptr<const ErrorDiagnostics> diagnostics;
        std::shared_ptr<SupportScreenActions> actions;
        std::shared_ptr<StateCell<QString>> faqFocus;
        std::shared_ptr<SupportCookiesSource> cookies;
        Brand brand = Brand::korvel;
    };
    // Each part is required; a missing one throws std::invalid_argument naming it.
    explicit SupportScreenModel(Parts parts, QObject* parent = nullptr);
    static const Parts& requireParts(const Parts& parts);
    ~SupportScreenModel() override;

    bool problemsTab() const { return m_problemsTab; }
    void setProblemsTab(bool problems);
    QList<SupportFailureCard> failures() const { return m_cards; }
    int dismissedCount() const;
    SupportFaqModel* faq() const { return m_faq; }
    bool rowPages() const;
    const QList<FailureGroup>& groups() const { return m_groups; }

    Q_INVOKABLE void dismiss(qint64 latestId);
    Q_INVOKABLE void dismissAll();
    Q_INVOKABLE void restoreDismissed();
    Q_INVOKABLE void retry(qint64 latestId);
    Q_INVOKABLE void openInBrowser(qint64 latestId);
    Q_INVOKABLE void openRecommendedSettings(qint64 latestId);
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openAssistant();
    Q_INVOKABLE void writeToUs();
    // A ticket about the group's newest failure, with its diagnosis and link.
    Q_INVOKABLE void newTicketAbout(qint64 latestId);
    Q_INVOKABLE void newTicket();
    // A problem row remembers whether it is open for as long as its group's
    // newest failure stays the same.
    Q_INVOKABLE void setExpanded(qint64 latestId, bool expanded);
    // Whether a problem row's buttons stand beside its name, given the
    // row's width and the widths of the buttons' labels.
    Q_INVOKABLE bool actionsInline(double rowWidth, const QList<double>& labelWidths) const;

Q_SIGNALS:
    void tabChanged();
    void failuresChanged();

private:
    void recompute();
    const FailureGroup* group(qint64 latestId) const;
    SupportFailureCard card(const FailureGroup& group) const;
    // The platform label and the card's headline of a download.
    std::pair<QString, QString> headline(const DownloadEntity& download, const ErrorDiagnosis& diagnosis) const;
    QCoro::Task<> retryWithFeedback(qint64 id);

    Parts m_parts;
    SupportFaqModel* m_faq = nullptr;
    QList<FailureGroup> m_groups;
    QList<SupportFailureCard> m_cards;
    QHash<qint64, bool> m_expanded;
    bool m_problemsTab = false;
};

} // namespace korvel
