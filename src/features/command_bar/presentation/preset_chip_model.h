#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class PresetEditService;

// The command bar's preset chip and its popover: a one-line summary of the
// configuration the next download uses, and the rows that edit it.
class PresetChipModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home screen")
    Q_PROPERTY(QString chipValue READ chipValue NOTIFY changed)
    Q_PROPERTY(bool audioOnly READ audioOnly NOTIFY changed)
    Q_PROPERTY(QString formatValue READ formatValue NOTIFY changed)
    Q_PROPERTY(QString qualityValue READ qualityValue NOTIFY changed)
    Q_PROPERTY(QString saveLocationValue READ saveLocationValue NOTIFY changed)
    Q_PROPERTY(double popoverRadius READ popoverRadius CONSTANT)
public:
    explicit PresetChipModel(std::shared_ptr<PresetEditService> edits, QObject* parent = nullptr);

    QString chipValue() const;
    bool audioOnly() const;
    QString formatValue() const;
    QString qualityValue() const;
    QString saveLocationValue() const;
    double popoverRadius() const;

    Q_INVOKABLE void setType(bool audioOnly);
    // Row actions; `owner` is the chip, which outlives the closed popover.
    Q_INVOKABLE void editFormat(QObject* owner);
    Q_INVOKABLE void editQuality(QObject* owner);
    Q_INVOKABLE void editSaveLocation(QObject* owner);
    Q_INVOKABLE void openAdvanced(QObject* owner);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<PresetEditService> m_edits;
};

} // namespace korvel
