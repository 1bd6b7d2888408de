#pragma once

#include <QCoroTask>
#include <QObject>

namespace korvel {

// Opens once; every waiter, earlier or later, resumes after that.
class Latch final : public QObject {
    Q_OBJECT
public:
    void open();
    bool isOpen() const { return m_open; }
    QCoro::Task<> wait();

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

} // namespace korvel
