#pragma once

#include <QCoroTask>
#include <QString>

namespace korvel {

// Where the persistent web view profile lives: the folder of older versions
// under the application support folder, and the one used now under the
// user's data folder, one per brand.
struct WebViewProfileLayout {
    QString legacyPath;
    QString targetPath;

    // "<support>/webview_data/<brand>" and "<data>/Dunvale/WebEngine/<brand>".
    static WebViewProfileLayout forBrand(const QString& supportFolder, const QString& dataFolder,
                                         const QString& brand);

    QString stagingPath() const { return targetPath + QStringLiteral(".migrating"); }
    QString verifiedMarkerPath() const;
};

// Moves the profile of older versions to its new place. The old profile is
// kept until a later start finds the copy together with its verified marker,
// which is written once the copy has opened.
class WebViewProfileMigrator final {
public:
    explicit WebViewProfileMigrator(WebViewProfileLayout layout);

    // The profile folder to use (the target path when it returns normally).
    // A failed copy leaves the old profile untouched and throws.
    QCoro::Task<QString> prepare();
    QCoro::Task<> markVerified();

    const WebViewProfileLayout& layout() const { return m_layout; }

    // Copies the contents of `source` into the existing `destination`;
    // throws FileSystemException on a link or any failure.
    static void copyDirectory(const QString& source, const QString& destination);

private:
    WebViewProfileLayout m_layout;
};

} // namespace korvel
