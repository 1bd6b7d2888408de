#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QXmlStreamAttributes>
#include <optional>

namespace korvel {

// One element of a property list as read: its attributes, its text and its
// child elements, in order.
struct PlistElement {
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    QList<PlistElement> children;
};

// A property list document: the root element under the XML declaration and
// the plist document type.
class LaunchAgentPlist final {
public:
    // The agent's list: Label, AssociatedBundleIdentifiers (only with a
    // bundle), ProgramArguments, RunAtLoad, LimitLoadToSessionType "Aqua" and
    // ProcessType "Interactive".
    static LaunchAgentPlist build(const QString& label, const std::optional<QString>& bundleIdentifier,
                                  const QStringList& programArguments);
    // None when the text is not well-formed XML.
    static std::optional<LaunchAgentPlist> parse(const QByteArray& text);

    // Indented, followed by one line feed.
    QByteArray toText() const;
    // The first dict under the root as key to value: a string's text, true
    // and false as booleans, an array as the texts of its strings, any other
    // element as its text; a later key replaces an earlier one.
    QVariantMap dictionary() const;
    // The value of AssociatedBundleIdentifiers becomes a string of the
    // identifier; the key is added at the end when missing.
    void setAssociatedBundleIdentifier(const QString& bundleIdentifier);

private:
    PlistElement* firstDict();
    const PlistElement* firstDict() const;

    PlistElement m_root;
};

} // namespace korvel
