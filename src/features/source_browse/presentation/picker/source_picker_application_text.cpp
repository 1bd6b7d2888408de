/*
 * Supplies the picker's texts: translations go to AppLocalizations, dates and times to a
 * Formatters object made once in the constructor.
 */
#include "features/source_browse/presentation/picker/source_picker_application_text.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/format/formatters.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Values are passed as text through QVariant::toString, so one that has no text form becomes an
// empty string. The arguments follow the map's key order.
AppLocalizations::NamedArgs pickerNamedArgs(const QVariantMap& arguments)
{
    AppLocalizations::NamedArgs named;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        named.append({it.key(), it.value().toString()});
    return named;
}

} // namespace

// QLocale() is the default locale at the moment of construction.
SourcePickerApplicationText::SourcePickerApplicationText()
    : m_formatters(std::make_shared<Formatters>(QLocale(), NamedTextLookup(), nullptr))
{
}

QString SourcePickerApplicationText::tr(const QString& key, const QVariantMap& arguments) const
{
    AppLocalizations::NamedArgs named = pickerNamedArgs(arguments);
    // Every plain text can use appName without the caller passing it; plural adds no such
    // argument, so its callers must supply it themselves.
    named.append({u"appName"_s, AppLocalizations::appName()});
    return AppLocalizations::tr(key, {}, named);
}

QString SourcePickerApplicationText::plural(const QString& key, qint64 count, const QVariantMap& arguments) const
{
    return AppLocalizations::trPlural(key, count, pickerNamedArgs(arguments));
}

QString SourcePickerApplicationText::date(const QDateTime& moment) const
{
    return m_formatters->formatDate(moment);
}

QString SourcePickerApplicationText::time(const QDateTime& moment) const
{
    return m_formatters->formatTime(moment);
}

} // namespace korvel
