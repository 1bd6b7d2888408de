#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>
#include <utility>
#include <vector>

namespace korvel {

// JSON text written as it goes, for a value whose document would cost more
// to build than the text: the same text the JSON library's compact dump
// gives for the same members in the same order. Characters outside ASCII
// stay as they are; a lone surrogate becomes U+FFFD, as in UTF-8.
class JsonTextWriter final {
public:
    JsonTextWriter& beginObject() { return open(u'{'); }
    JsonTextWriter& endObject() { return close(u'}'); }
    JsonTextWriter& beginArray() { return open(u'['); }
    JsonTextWriter& endArray() { return close(u']'); }
    // The member's name, written as it stands: a name of the program's own.
    JsonTextWriter& key(QLatin1StringView name);
    // A name from outside, quoted as any text.
    JsonTextWriter& key(const QString& name);

    JsonTextWriter& value(QStringView text);
    JsonTextWriter& value(const QString& text) { return value(QStringView(text)); }
    JsonTextWriter& value(bool flag);
    JsonTextWriter& value(qint64 number);
    JsonTextWriter& value(int number) { return value(qint64(number)); }
    // A literal would become a bool.
    JsonTextWriter& value(const char*) = delete;

    template <class T> JsonTextWriter& member(QLatin1StringView name, const T& item) { return key(name).value(item); }
    // Nothing for an empty optional.
    template <class T> JsonTextWriter& member(QLatin1StringView name, const std::optional<T>& item)
    {
        return item ? member(name, *item) : *this;
    }

    // The text written; the writer starts again empty.
    QString take();

private:
    JsonTextWriter& open(char16_t bracket);
    JsonTextWriter& close(char16_t bracket);
    void beforeValue();
    void quoted(QStringView text);

    QString m_text;
    // Per open object or array: whether it holds a member or element yet.
    std::vector<bool> m_filled;
    bool m_afterKey = false;
};

} // namespace korvel
