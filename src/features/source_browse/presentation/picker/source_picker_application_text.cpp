#include "features/source_browse/presentation/picker/source_picker_application_text.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/format/formatters.h"

#include <QVariantMap>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

AppLocalizations::NamedArgs pickerNamedArgs(const QVariantMap& arguments)
{
    AppLocalizations::NamedArgs named;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        named.append({it.key(), it.value().toString()});
    return named;
}

} // namespace

SourcePickerText sourcePickerApplicationText()
{
    const auto formatters = std::make_shared<Formatters>(QLocale(), NamedTextLookup(), nullptr);
    SourcePickerText text;
    text.tr = [](const QString& key, const QVariantMap& arguments) {
        AppLocalizations::NamedArgs named = pickerNamedArgs(arguments);
        named.append({u"appName"_s, AppLocalizations::appName()});
        return AppLocalizations::tr(key, {}, named);
    };
    text.plural = [](const QString& key, qint64 count, const QVariantMap& arguments) {
        return AppLocalizations::trPlural(key, count, pickerNamedArgs(arguments));
    };
    text.date = [formatters](const QDateTime& moment) { return formatters->formatDate(moment); };
    text.time = [formatters](const QDateTime& moment) { return formatters->formatTime(moment); };
    return text;
}

} // namespace korvel
