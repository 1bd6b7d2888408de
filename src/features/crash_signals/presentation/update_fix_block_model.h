#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

class CrashSignalsController;

// The crashes of this machine that the offered update fixes: a heading, up
// to three dated lines and a count of the rest.
class UpdateFixBlockModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the update offer")
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(QStringList bullets READ bullets NOTIFY changed)
    Q_PROPERTY(QString more READ more NOTIFY changed)
public:
    UpdateFixBlockModel(std::shared_ptr<CrashSignalsController> controller, QString runningVersion,
                        std::optional<QString> offeredVersion, QObject* parent = nullptr);

    bool isVisible() const { return !dates().isEmpty(); }
    QStringList bullets() const;
    QString more() const;

    static constexpr qsizetype shownDates = 3;

Q_SIGNALS:
    void changed();

private:
    QList<std::chrono::sys_time<std::chrono::microseconds>> dates() const;

    std::shared_ptr<CrashSignalsController> m_controller;
    QString m_runningVersion;
    std::optional<QString> m_offeredVersion;
};

} // namespace korvel
