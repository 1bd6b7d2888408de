#pragma once

#include "features/download_model/domain/services/batch_import_service.h"
#include "features/download_model/domain/services/url_classifier_service.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// The part of the URL intake controller the header and the batch dialog
// call: classification and the batch parser. Both are pure functions of the
// text, so the header keeps their answers for the texts it shows.
class CommandBarIntake {
public:
    virtual ~CommandBarIntake() = default;
    virtual SmartInputType classify(const QString& text) const = 0;
    virtual BatchImportResult parseUrls(const QString& text) const = 0;
};

// The URL field's one text, which the header and the intake's flows share.
// Writing a new text signals once, whichever side wrote it; writing the text
// already held does nothing.
class UrlFieldText : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;

Q_SIGNALS:
    void changed();
};

// The URL field's providers: search suggestions, recent searches and the
// field's error line. The header reads them and tells them of every edit.
class HeaderFieldServices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool shouldFetchOnlineSuggestions(const QString& text, SmartInputType type) const = 0;
    // Marks the suggestions loading and starts the debounced fetch.
    virtual void updateQuery(const QString& text) = 0;
    virtual void clearSuggestions() = 0;
    virtual QStringList suggestions() const = 0;
    virtual bool suggestionsLoading() const = 0;
    virtual QStringList recentSearches() const = 0;
    virtual std::optional<QString> fieldError() const = 0;
    virtual void clearFieldError() = 0;

Q_SIGNALS:
    // Suggestions, recent searches or the error changed.
    void changed();
};

} // namespace korvel
