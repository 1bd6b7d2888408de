#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// How a field's or a message's text wraps. Wrapping between words, Qt
// looks for the next break across the whole rest of a run on every line it
// lays out, so a megabyte with no space or break in it held the window for
// seconds. A text with a run longer than any word wraps anywhere; every
// other text wraps between words, as typing expects.
class TextWrap : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Longer than any word or link a person writes.
    static constexpr qsizetype longestWord = 2000;
    Q_INVOKABLE static bool wrapsAnywhere(const QString& text);
    // Whether the text a paste would insert wraps anywhere, told before it
    // goes in: a text field lays out what it is given at once.
    Q_INVOKABLE static bool pasteWrapsAnywhere();
};

} // namespace korvel
