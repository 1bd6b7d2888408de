#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class PathService;
class WebViewCookieManager;
class WebViewEnvironment;
template <class T> class AsyncValue;

// Starts the shared web view environment once per process: picks the
// profile folder, moves an older profile to it, and opens the profile.
// Concurrent starts share one run; a failed start lets the next call try
// again. Failures are WebViewEnvironmentInitializationException.
class WebViewEnvironmentService final : public std::enable_shared_from_this<WebViewEnvironmentService> {
public:
    struct Options {
        // The application support folder; may throw.
        std::function<QString()> supportFolder;
        // The user's data folder; none or blank when unavailable.
        std::function<std::optional<QString>()> dataFolder;
        // The lower-case brand name, the profile folder's last part.
        QString brand;
        // Opens the environment on a profile folder; throws when it cannot.
        std::function<QCoro::Task<std::shared_ptr<WebViewEnvironment>>(QString folder)> open;

        // The XDG data folder and a Qt WebEngine profile, the engine's
        // library loaded from `engineFolder` when the first view opens.
        static Options standard(std::shared_ptr<PathService> paths, QString brand, QString engineFolder);
    };

    explicit WebViewEnvironmentService(Options options);
    ~WebViewEnvironmentService();

    QCoro::Task<> init();
    // Null before a successful init.
    std::shared_ptr<WebViewEnvironment> environment() const { return m_environment; }
    // Starts the environment when needed; its cookie store, or null when it
    // could not start (the failure is logged by init).
    QCoro::Task<std::shared_ptr<WebViewCookieManager>> cookieManager();

private:
    QCoro::Task<bool> run(Options options);
    static QCoro::Task<std::shared_ptr<WebViewEnvironment>> openEnvironment(Options options);

    Options m_options;
    std::shared_ptr<WebViewEnvironment> m_environment;
    std::shared_ptr<AsyncValue<bool>> m_initialization;
};

} // namespace korvel
