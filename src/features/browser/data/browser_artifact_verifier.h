#pragma once

#include <QString>
#include <functional>

namespace korvel::browser {

// The platform's code-signature check of one executable or library: returns
// when the platform vouches for the file's signature and publisher, throws
// otherwise (the message names the failure's code).
class BrowserArtifactVerifier {
public:
    virtual ~BrowserArtifactVerifier() = default;
    virtual void verify(const QString& path) = 0;
};

// This platform has no code-signature service for the browser's files, so
// nothing passes: a configured publisher still cannot be vouched for.
class UnavailableBrowserArtifactVerifier final : public BrowserArtifactVerifier {
public:
    explicit UnavailableBrowserArtifactVerifier(QString publisherName);
    void verify(const QString& path) override;

private:
    QString m_publisherName;
};

// Checks every ".exe" and ".dll" under the release folder, one at a time in
// walk order; `cancelled` is asked after each. Throws BrowserReleaseError.
// Returns false when it stopped because of a cancellation.
bool verifyPortableExecutables(const QString& releaseFolder, BrowserArtifactVerifier& verifier,
                               const std::function<bool()>& cancelled);

} // namespace korvel::browser
