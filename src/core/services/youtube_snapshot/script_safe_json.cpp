#include "core/services/youtube_snapshot/script_safe_json.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

QString scriptSafeJson(const Json& value)
{
    // Invalid UTF-8 in a value is replaced rather than thrown.
    QString text = QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    // Outside strings JSON has no "<", so every occurrence is inside a string,
    // where these escapes read back as the same characters.
    text.replace(u"<!--"_s, u"\\u003C!--"_s);
    text.replace(u"</"_s, u"<\\/"_s);
    text.replace(QChar(0x2028), u"\\u2028"_s);
    text.replace(QChar(0x2029), u"\\u2029"_s);
    return text;
}

} // namespace korvel
