#pragma once

#include "features/source_browse/presentation/picker/source_picker_text.h"

#include <memory>

namespace korvel {

class Formatters;

// The application's translations in the language current at each read, and
// the locale's dates and times.
class SourcePickerApplicationText final : public SourcePickerText {
public:
    SourcePickerApplicationText();

    QString tr(const QString& key, const QVariantMap& arguments) const override;
    QString plural(const QString& key, qint64 count, const QVariantMap& arguments) const override;
    QString date(const QDateTime& moment) const override;
    QString time(const QDateTime& moment) const override;

private:
    std::shared_ptr<const Formatters> m_formatters;
};

} // namespace korvel
