#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace korvel {

class AutomationRowModel;
class BrandConfig;
class ProviderContainer;

// The header's location control over the media library, for a brand whose
// downloads are organised in it: the control shows the default collection,
// its popover lists the library once the root is confirmed, and a choice is
// stored as the new default. The destination is made again when the Library
// Root changes; the binding follows it.
class HomeHeaderLibraryBinding final : public QObject {
    Q_OBJECT
public:
    struct Deps {
        // True once the Library Root is confirmed, asking the user if needed.
        std::function<QCoro::Task<bool>(QPointer<QObject> view)> ensureRootConfirmed;
        std::function<void(const QString&)> showError;
    };

    // None for a brand without library destinations: its control keeps the
    // save-location edit.
    static std::unique_ptr<HomeHeaderLibraryBinding> bind(const BrandConfig& brand, ProviderContainer& container,
                                                          AutomationRowModel& row, Deps deps);
    ~HomeHeaderLibraryBinding() override;

private:
    HomeHeaderLibraryBinding(ProviderContainer& container, AutomationRowModel& row);
    void follow();

    ProviderContainer& m_container;
    QPointer<AutomationRowModel> m_row;
    int m_listener = -1;
    QMetaObject::Connection m_labelChanges;
};

} // namespace korvel
