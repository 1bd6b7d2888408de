#pragma once

#include "features/settings/presentation/settings_search_delegate.h"
#include "features/settings/presentation/settings_section.h"
#include "features/settings/presentation/settings_view_values.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

// What one visit of the settings screen shows: the selected section and the
// search text. Made anew for every visit, so each starts on the general
// section with an empty search unless another screen asked for a section.
class SettingsScreenController final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made for each visit by SettingsScreenServices")
    Q_PROPERTY(int section READ section NOTIFY sectionChanged)
    Q_PROPERTY(QString sectionName READ sectionName NOTIFY sectionChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY queryChanged)
    Q_PROPERTY(QList<korvel::SettingsSectionEntry> sections READ sections CONSTANT)
    Q_PROPERTY(QList<korvel::SettingsSearchHit> results READ results NOTIFY queryChanged)
public:
    SettingsScreenController(std::shared_ptr<SettingsSectionRequest> request, SettingsSearchDelegate::TextLookup text,
                             QObject* parent = nullptr);

    int section() const { return int(m_section); }
    QString sectionName() const { return toString(m_section); }
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    // Even a query of spaces only replaces the sidebar with results.
    bool searching() const { return !m_query.isEmpty(); }
    // Each section, in sidebar order.
    QList<SettingsSectionEntry> sections() const;
    // What the query finds, in index order.
    QList<SettingsSearchHit> results() const { return m_results; }

    // Run after the screen's first frame: a section another screen asked
    // for is selected and the request is dropped.
    Q_INVOKABLE void takeRequest();
    // True when the section changed, so the page goes back to the top.
    Q_INVOKABLE bool selectSection(int section);
    // The sidebar's keys: a first press of Up or Down moves one section,
    // clamped at both ends; repeats are swallowed. True when the key is used.
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat);
    // A chosen result: its section is selected and the search ends.
    Q_INVOKABLE void chooseResult(int index);

Q_SIGNALS:
    void sectionChanged();
    void queryChanged();

private:
    std::shared_ptr<SettingsSectionRequest> m_request;
    SettingsSearchDelegate m_search;
    SettingsSection m_section = SettingsSection::general;
    QString m_query;
    QList<SettingsSearchResult> m_found;
    QList<SettingsSearchHit> m_results;
};

} // namespace korvel
