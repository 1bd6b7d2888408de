#pragma once

#include "features/following/presentation/watch_settings_rules.h"

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace korvel {

// The watch settings dialog of one source over its working copy: the mode,
// the download preset's type, format and quality, the destination and the
// upload age limit. Nothing is stored before Save, and Save is possible only
// while the copy passes the checks the automatic downloader makes.
class WatchSettingsDialogModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Following workspace")
    Q_PROPERTY(QString channelLine READ channelLine CONSTANT)
    // 0 notify only, 1 notify and download.
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(bool audioOnly READ audioOnly WRITE setAudioOnly NOTIFY changed)
    Q_PROPERTY(QStringList containers READ containers NOTIFY changed)
    Q_PROPERTY(QString container READ container WRITE setContainer NOTIFY changed)
    Q_PROPERTY(QVariantList qualities READ qualities NOTIFY changed)
    Q_PROPERTY(int quality READ quality WRITE setQuality NOTIFY changed)
    Q_PROPERTY(QVariantList lookbacks READ lookbacks NOTIFY changed)
    Q_PROPERTY(int lookbackHours READ lookbackHours WRITE setLookbackHours NOTIFY changed)
    Q_PROPERTY(QString presetName READ presetName NOTIFY changed)
    // The library stands for the destination in the brands that file into one.
    Q_PROPERTY(bool destinationIsLibrary READ destinationIsLibrary CONSTANT)
    Q_PROPERTY(QString destination READ destination NOTIFY changed)
    Q_PROPERTY(bool autoStart READ autoStart CONSTANT)
    // The translation key of what keeps the copy from being saved; empty when it can be.
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY changed)
public:
    using Now = std::function<QDateTime()>;
    WatchSettingsDialogModel(WatchSettingsDraft draft, bool libraryDestinations, Now now, QObject* parent = nullptr);

    QString channelLine() const;
    int mode() const { return int(m_draft.mode); }
    void setMode(int mode);
    bool audioOnly() const { return m_draft.preset.audioOnly; }
    void setAudioOnly(bool audio);
    QStringList containers() const { return m_derived.containers; }
    QString container() const { return m_derived.container; }
    void setContainer(const QString& container);
    QVariantList qualities() const;
    int quality() const { return m_derived.quality; }
    void setQuality(int quality);
    QVariantList lookbacks() const;
    int lookbackHours() const { return m_draft.lookbackHours; }
    void setLookbackHours(int hours);
    QString presetName() const { return m_draft.preset.name.trimmed(); }
    bool destinationIsLibrary() const { return m_library; }
    QString destination() const { return m_derived.destination; }
    bool autoStart() const { return m_draft.autoStartDownloads; }
    QString errorKey() const;

    const WatchSettingsDraft& draft() const { return m_draft; }
    // What Save stores: the configuration only in the automatic mode.
    std::optional<SubscriptionAutoDownloadConfig> choiceConfiguration() const;

    // Closes with the choice when it can be saved.
    Q_INVOKABLE void save();

Q_SIGNALS:
    void changed();
    void saved();

private:
    void derive();

    WatchSettingsDraft m_draft;
    bool m_library;
    Now m_now;
    WatchSettingsDerived m_derived;
};

} // namespace korvel
