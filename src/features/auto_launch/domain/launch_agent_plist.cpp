#include "features/auto_launch/domain/launch_agent_plist.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace korvel {

namespace {

const QString kAssociatedBundles = QStringLiteral("AssociatedBundleIdentifiers");

PlistElement plistLeaf(const QString& name, const QString& text = {})
{
    PlistElement element;
    element.name = name;
    element.text = text;
    return element;
}

void addPlistEntry(PlistElement& dict, const QString& key, PlistElement value)
{
    dict.children << plistLeaf(QStringLiteral("key"), key) << std::move(value);
}

void writePlistElement(QXmlStreamWriter& writer, const PlistElement& element)
{
    if (element.children.isEmpty() && element.text.isEmpty()) {
        writer.writeEmptyElement(element.name);
        writer.writeAttributes(element.attributes);
        return;
    }
    writer.writeStartElement(element.name);
    writer.writeAttributes(element.attributes);
    if (element.children.isEmpty())
        writer.writeCharacters(element.text);
    for (const PlistElement& child : element.children)
        writePlistElement(writer, child);
    writer.writeEndElement();
}

QVariant plistValue(const PlistElement& element)
{
    if (element.name == QLatin1String("true"))
        return true;
    if (element.name == QLatin1String("false"))
        return false;
    if (element.name == QLatin1String("array")) {
        QStringList texts;
        for (const PlistElement& child : element.children) {
            if (child.name == QLatin1String("string"))
                texts << child.text;
        }
        return texts;
    }
    return element.text;
}

} // namespace

LaunchAgentPlist LaunchAgentPlist::build(const QString& label, const std::optional<QString>& bundleIdentifier,
                                         const QStringList& programArguments)
{
    PlistElement dict = plistLeaf(QStringLiteral("dict"));
    addPlistEntry(dict, QStringLiteral("Label"), plistLeaf(QStringLiteral("string"), label));
    if (bundleIdentifier)
        addPlistEntry(dict, kAssociatedBundles, plistLeaf(QStringLiteral("string"), *bundleIdentifier));
    PlistElement arguments = plistLeaf(QStringLiteral("array"));
    for (const QString& argument : programArguments)
        arguments.children << plistLeaf(QStringLiteral("string"), argument);
    addPlistEntry(dict, QStringLiteral("ProgramArguments"), std::move(arguments));
    addPlistEntry(dict, QStringLiteral("RunAtLoad"), plistLeaf(QStringLiteral("true")));
    addPlistEntry(dict, QStringLiteral("LimitLoadToSessionType"), plistLeaf(QStringLiteral("string"), QStringLiteral("Aqua")));
    addPlistEntry(dict, QStringLiteral("ProcessType"), plistLeaf(QStringLiteral("string"), QStringLiteral("Interactive")));
    LaunchAgentPlist plist;
    plist.m_root = plistLeaf(QStringLiteral("plist"));
    plist.m_root.attributes.append(QStringLiteral("version"), QStringLiteral("1.0"));
    plist.m_root.children << std::move(dict);
    return plist;
}

std::optional<LaunchAgentPlist> LaunchAgentPlist::parse(const QByteArray& text)
{
    QXmlStreamReader reader(text);
    QList<PlistElement> open;
    std::optional<PlistElement> root;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            PlistElement element = plistLeaf(reader.name().toString());
            element.attributes = reader.attributes();
            open << std::move(element);
            break;
        }
        case QXmlStreamReader::Characters:
            if (!open.isEmpty())
                open.last().text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            PlistElement done = open.takeLast();
            if (open.isEmpty())
                root = std::move(done);
            else
                open.last().children << std::move(done);
            break;
        }
        default: break;
        }
    }
    if (reader.hasError() || !root)
        return std::nullopt;
    LaunchAgentPlist plist;
    plist.m_root = std::move(*root);
    return plist;
}

QByteArray LaunchAgentPlist::toText() const
{
    QByteArray text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\""
                                   " \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    writePlistElement(writer, m_root);
    writer.writeEndDocument();
    if (!text.endsWith('\n'))
        text += '\n';
    return text;
}

const PlistElement* LaunchAgentPlist::firstDict() const
{
    for (const PlistElement& child : m_root.children) {
        if (child.name == QLatin1String("dict"))
            return &child;
    }
    return nullptr;
}

PlistElement* LaunchAgentPlist::firstDict()
{
    return const_cast<PlistElement*>(std::as_const(*this).firstDict());
}

QVariantMap LaunchAgentPlist::dictionary() const
{
    QVariantMap values;
    const PlistElement* dict = firstDict();
    if (!dict)
        return values;
    const QList<PlistElement>& children = dict->children;
    for (qsizetype i = 0; i < children.size(); ++i) {
        if (children[i].name != QLatin1String("key") || i + 1 >= children.size())
            continue;
        values.insert(children[i].text, plistValue(children[i + 1]));
        ++i;
    }
    return values;
}

void LaunchAgentPlist::setAssociatedBundleIdentifier(const QString& bundleIdentifier)
{
    PlistElement* dict = firstDict();
    if (!dict) {
        m_root.children << plistLeaf(QStringLiteral("dict"));
        dict = &m_root.children.last();
    }
    QList<PlistElement>& children = dict->children;
    const PlistElement value = plistLeaf(QStringLiteral("string"), bundleIdentifier);
    for (qsizetype i = 0; i < children.size(); ++i) {
        if (children[i].name != QLatin1String("key") || children[i].text != kAssociatedBundles)
            continue;
        if (i + 1 < children.size()) {
            children[i + 1] = value;
            return;
        }
        children << value;
        return;
    }
    children << plistLeaf(QStringLiteral("key"), kAssociatedBundles) << value;
}

} // namespace korvel
