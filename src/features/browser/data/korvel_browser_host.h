#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korvel::browser {

// What the companion browser's installer needs of the machine it runs on.
class KorvelBrowserHost {
public:
    virtual ~KorvelBrowserHost() = default;
    // Whether this platform can run the companion browser at all.
    virtual bool supported() const = 0;
    // The per-user install root; throws "browser_install_root_unavailable".
    virtual QString installRoot() const = 0;
    // A development build of the browser to start instead of a release.
    virtual std::optional<QString> developmentExecutable() const = 0;
    // Starts a detached process; throws when it could not.
    virtual void start(const QString& program, const QStringList& arguments, const QString& folder) = 0;
};

// This machine: the companion browser is built for Windows only, installs
// under the user's LOCALAPPDATA and is started detached; there is no
// development build.
class SystemKorvelBrowserHost final : public KorvelBrowserHost {
public:
    bool supported() const override;
    QString installRoot() const override;
    std::optional<QString> developmentExecutable() const override { return std::nullopt; }
    void start(const QString& program, const QStringList& arguments, const QString& folder) override;
};

} // namespace korvel::browser
