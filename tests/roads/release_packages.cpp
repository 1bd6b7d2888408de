/*
 * Runs the build's CPack and the system's tar to make and unpack a release, writes the manifest
 * that offers it, and finds a running program through /proc. The path from makeReleaseTarball
 * feeds unpackRelease, while releaseManifest takes the package's bytes. A step that fails gives an
 * empty string, and a search with no match gives 0.
 */
#include "release_packages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

namespace korvel::test {

QString makeReleaseTarball(const QString& version, const QString& folder) {
    QProcess cpack;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVEL_PACKAGE_VERSION"), version);
    cpack.setProcessEnvironment(environment);
    cpack.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString build = qEnvironmentVariable("KORVEL_BUILD_DIR");
    cpack.start(qEnvironmentVariable("KORVEL_CPACK"),
                {QStringLiteral("--config"), QDir(build).filePath(QStringLiteral("CPackConfig.cmake")),
                 QStringLiteral("-G"), QStringLiteral("TGZ"), QStringLiteral("-B"), folder,
                 QStringLiteral("-D"), QStringLiteral("CPACK_PACKAGE_VERSION=") + version});
    if (!cpack.waitForFinished(600000) || cpack.exitCode() != 0)
        return {};
    const QString tarball =
        QDir(folder).filePath(QStringLiteral("korvel-%1-linux-x86_64.tar.gz").arg(version));
    // A zero exit is not enough: the file must exist under the expected name, so "1.2.0" has to
    // yield korvel-1.2.0-linux-x86_64.tar.gz.
    return QFileInfo::exists(tarball) ? tarball : QString();
}

QString unpackRelease(const QString& tarball, const QString& folder) {
    QDir().mkpath(folder);
    if (QProcess::execute(QStringLiteral("tar"),
                          {QStringLiteral("-xzf"), tarball, QStringLiteral("-C"), folder}) != 0)
        return {};
    const QStringList unpacked = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Exactly one top-level folder is accepted, so `folder` should start out empty: one left from
    // an earlier unpacking makes two, and the result is empty.
    return unpacked.size() == 1 ? QDir(folder).filePath(unpacked.first()) : QString();
}

// All four values go in through one arg() call, so a "%20" inside `url` is not taken for a
// placeholder. The size stays unquoted, a JSON number.
QByteArray releaseManifest(const QString& version, const QString& url, const QByteArray& package) {
    const QByteArray digest = QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex();
    return QStringLiteral(R"({"version": "%1", "mandatory": false, "changelog": "A test release.",)"
                          R"( "downloads": {"linux": "%2"}, "checksums": {"linux": "%3"},)"
                          R"( "file_sizes": {"linux": %4}})")
        .arg(version, url, QString::fromLatin1(digest), QString::number(package.size()))
        .toUtf8();
}

qint64 processRunning(const QString& program) {
    // The exe links in /proc name the real binary, so a `program` given through a symlink is
    // resolved before comparing.
    const QString wanted = QFileInfo(program).canonicalFilePath();
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        bool number = false;
        const qint64 pid = it.fileName().toLongLong(&number);
        if (number && QFileInfo(it.filePath() + QStringLiteral("/exe")).symLinkTarget() == wanted)
            return pid;
    }
    return 0;
}

} // namespace korvel::test
