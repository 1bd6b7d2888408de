#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class AppDatabase;

// The database-open step of start-up as the window shows it: when the file
// is not a database or is damaged, the window says so and offers to set the
// file aside (kept beside, renamed with the time) for a new database.
class DatabaseRecoveryPrompt final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the start-up")
    Q_PROPERTY(Problem problem READ problem NOTIFY changed)
    Q_PROPERTY(QString file READ file NOTIFY changed)
    Q_PROPERTY(QString keptAt READ keptAt NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    enum class Problem { None, NotADatabase, Damaged };
    Q_ENUM(Problem)

    DatabaseRecoveryPrompt(std::shared_ptr<AppDatabase> database, QObject* parent = nullptr);

    Problem problem() const { return m_problem; }
    const QString& file() const { return m_file; }
    const QString& keptAt() const { return m_keptAt; }
    const QString& failure() const { return m_failure; }
    bool busy() const { return m_busy; }

    // Opens the database and learns whether its file is damaged.
    QCoro::Task<> check();
    // The window's action: the file goes aside and a new database opens.
    Q_INVOKABLE void setAside();
    // Dismisses the notice once the new database is open.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> runSetAside();

    std::shared_ptr<AppDatabase> m_database;
    Problem m_problem = Problem::None;
    QString m_file;
    QString m_keptAt;
    QString m_failure;
    bool m_busy = false;
};

} // namespace korvel
