#pragma once

#include <QObject>
#include <QPointer>

namespace korvel {

// What the browser screen does for the shell's Ctrl+F and Ctrl+W.
class BrowserShortcutTarget {
public:
    virtual ~BrowserShortcutTarget() = default;
    virtual void showFindInPage() = 0;
    virtual void closeActiveTab() = 0;
};

// Made by the shell and handed to the browser screen, which attaches its
// actions while it exists.
class BrowserShortcutController final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // `owner` detaches the target when it is destroyed.
    void attach(BrowserShortcutTarget* target, QObject* owner);
    void detach(const BrowserShortcutTarget* target);

    // Each runs the attached screen's action and answers true, or answers
    // false when no screen is attached.
    bool findInPage();
    bool closeActiveTab();

private:
    BrowserShortcutTarget* m_target = nullptr;
    QPointer<QObject> m_owner;
};

} // namespace korvel
