#include "features/conversion/data/input_aliases.h"

#include "core/utils/files/native_file_path.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

namespace korvel {

InputAliases::InputAliases(QString folder)
    : m_folder(std::move(folder)) {}

QString InputAliases::readable(const QString& path) const {
    const std::optional<QByteArray> bytes = native_file_path::bytesOf(path);
    if (!bytes || !bytes->startsWith('/') || *bytes == QFile::encodeName(path) || !QDir().mkpath(m_folder))
        return path;
    const QString suffix = QFileInfo(path).suffix();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex())
                         + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    const QString alias = QDir(m_folder).filePath(name);
    // The name is the digest of the target, so a link already there points at it.
    if (::symlink(bytes->constData(), QFile::encodeName(alias).constData()) != 0 && errno != EEXIST)
        return path;
    return alias;
}

} // namespace korvel
