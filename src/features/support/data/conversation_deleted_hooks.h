#pragma once

#include <QCoroTask>
#include <functional>
#include <map>

namespace korvel {

// What else goes when the user deletes the support conversation (the crash
// receipts, for one). Hooks run one after another; a failing one is logged
// and the rest still run.
class ConversationDeletedHooks final {
public:
    using Hook = std::function<QCoro::Task<>()>;

    // The returned number takes the hook out again through `remove`.
    int add(Hook hook);
    void remove(int id);
    QCoro::Task<> run() const;

private:
    std::map<int, Hook> m_hooks;
    int m_nextId = 0;
};

} // namespace korvel
