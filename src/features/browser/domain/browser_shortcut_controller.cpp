/*
 * Passes two shortcuts on to the attached screen and reports whether there was one.
 */
#include "features/browser/domain/browser_shortcut_controller.h"

namespace korvel {

void BrowserShortcutController::attach(BrowserShortcutTarget* target, QObject* owner) {
    m_target = target;
    m_owner = owner;
}

void BrowserShortcutController::detach(const BrowserShortcutTarget* target) {
    // A late detach from a replaced screen must not remove its successor.
    if (m_target == target) {
        m_target = nullptr;
        m_owner = nullptr;
    }
}

bool BrowserShortcutController::findInPage() {
    // m_owner clears itself when the owner is destroyed; m_target can't.
    if (!m_target || !m_owner)
        return false;
    m_target->showFindInPage();
    return true;
}

bool BrowserShortcutController::closeActiveTab() {
    if (!m_target || !m_owner)
        return false;
    m_target->closeActiveTab();
    return true;
}

} // namespace korvel
