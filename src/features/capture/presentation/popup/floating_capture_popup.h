#pragma once

#include "features/capture/presentation/popup/popup_palette.h"
#include "features/capture/presentation/popup/popup_strings.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class FloatingCaptureHomeState;

// One queued link as the view shows it.
struct PopupPreviewEntry {
    Q_GADGET
    QML_VALUE_TYPE(popupPreviewEntry)
    QML_UNCREATABLE("Read from the popup")
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString uploader MEMBER uploader)
    Q_PROPERTY(QString thumbnailUrl MEMBER thumbnailUrl)
    Q_PROPERTY(QString badge MEMBER badge)
    Q_PROPERTY(QString typeLabel MEMBER typeLabel)
    Q_PROPERTY(bool video MEMBER video)
public:
    QString url;
    // The title, or the address where the preview has none.
    QString title;
    QString uploader;
    // Only a web address: anything else would reach the image loader's other schemes.
    QString thumbnailUrl;
    QString badge;
    QString typeLabel;
    bool video = true;
    bool operator==(const PopupPreviewEntry&) const = default;
};

// The output card's line for the selected link.
struct PopupOutputCard {
    Q_GADGET
    QML_VALUE_TYPE(popupOutputCard)
    QML_UNCREATABLE("Read from the popup")
    Q_PROPERTY(bool present MEMBER present)
    Q_PROPERTY(bool ask MEMBER ask)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(QString icon MEMBER icon)
public:
    bool present = false;
    bool ask = false;
    QString title;
    QString detail;
    QString icon;
};

// The result banner's row for the selected link.
struct PopupResultRow {
    Q_GADGET
    QML_VALUE_TYPE(popupResultRow)
    QML_UNCREATABLE("Read from the popup")
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString filename MEMBER filename)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString recodeNotice MEMBER recodeNotice)
public:
    // "started", "completed", "failed" or "authRequired"; empty shows no banner.
    QString kind;
    QString filename;
    QString message;
    QString recodeNotice;
};

// The popup's view model: what the popup's state machine holds, in the
// shapes the view draws, and the user's actions handed back to it.
class FloatingCapturePopup final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the popup window")
    Q_PROPERTY(korvel::PopupTexts texts READ texts CONSTANT)
    Q_PROPERTY(korvel::PopupPalette palette READ palette CONSTANT)
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString windowTitle READ windowTitle CONSTANT)
    Q_PROPERTY(QString localeCode READ localeCode CONSTANT)
    Q_PROPERTY(bool rightToLeft READ rightToLeft CONSTANT)
    Q_PROPERTY(QList<korvel::PopupPreviewEntry> previews READ previews NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    Q_PROPERTY(korvel::PopupPreviewEntry selected READ selected NOTIFY changed)
    Q_PROPERTY(QString queuePosition READ queuePosition NOTIFY changed)
    Q_PROPERTY(bool actionLocked READ actionLocked NOTIFY changed)
    Q_PROPERTY(korvel::PopupResultRow result READ result NOTIFY changed)
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    // The share of the auto-close countdown left, or -1 while none runs.
    Q_PROPERTY(double countdownProgress READ countdownProgress NOTIFY changed)
    Q_PROPERTY(korvel::PopupOutputCard outputCard READ outputCard NOTIFY changed)
    Q_PROPERTY(QString chooseLabel READ chooseLabel NOTIFY changed)
public:
    FloatingCapturePopup(std::shared_ptr<FloatingCaptureHomeState> state, PopupStrings strings,
                         PopupPalette palette, QString appName, QObject* parent = nullptr);
    ~FloatingCapturePopup() override;

    PopupTexts texts() const { return m_texts; }
    PopupPalette palette() const { return m_palette; }
    QString appName() const { return m_appName; }
    QString windowTitle() const { return m_appName + QStringLiteral(" Floating Capture"); }
    QString localeCode() const { return m_strings.localeCode(); }
    bool rightToLeft() const { return isRtlLocale(m_strings.localeCode()); }
    QList<PopupPreviewEntry> previews() const;
    int selectedIndex() const;
    PopupPreviewEntry selected() const;
    QString queuePosition() const;
    bool actionLocked() const;
    PopupResultRow result() const;
    bool compact() const;
    QString notice() const;
    double countdownProgress() const;
    PopupOutputCard outputCard() const;
    QString chooseLabel() const;

    // The next address of a thumbnail that failed: YouTube's largest picture
    // falls back once to its smaller one; anything else has none (empty).
    Q_INVOKABLE static QString thumbnailFallback(const QString& url);

    Q_INVOKABLE void download();
    Q_INVOKABLE void moreOptions();
    Q_INVOKABLE void openInApp();
    // 0 to 4: thirty minutes, one hour, four hours, one day, until resumed.
    Q_INVOKABLE void snooze(int duration);
    Q_INVOKABLE void playFile();
    Q_INVOKABLE void openSavedFolder();
    Q_INVOKABLE void openInAppFromResult();
    Q_INVOKABLE void openAppFromResult();
    Q_INVOKABLE void openMainApp();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void thumbnailClick();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void selectQueueItem(int index);
    Q_INVOKABLE void hoverChanged(bool inside);
    Q_INVOKABLE void focusChanged(bool focused);
    Q_INVOKABLE void menuActivity(bool open);

Q_SIGNALS:
    void changed();

private:
    PopupPreviewEntry entryOf(int index) const;

    std::shared_ptr<FloatingCaptureHomeState> m_state;
    PopupStrings m_strings;
    PopupTexts m_texts;
    PopupPalette m_palette;
    QString m_appName;
};

} // namespace korvel
