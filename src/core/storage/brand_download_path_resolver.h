#pragma once

#include <QString>

namespace korvel {

class BrandConfig;
class PathService;

// Default download folders of the brand.
class BrandDownloadPathResolver {
public:
    BrandDownloadPathResolver(const BrandConfig& brand, const PathService& paths);

    // The folder proposed on first launch; throws AppException::storage when
    // no branded folder can be created under Downloads or Documents.
    QString resolveFirstLaunchDefault() const;
    // The folder picker's start folder; the branded sub-folder is not created.
    QString resolvePickerDefault() const;
    // The system's Downloads folder, else Documents when Downloads cannot
    // be determined, else the home folder.
    QString platformDefaultFolder() const;

private:
    QString ensureSubfolder(const QString& parent, const QString& name) const;

    const BrandConfig& m_brand;
    const PathService& m_paths;
};

} // namespace korvel
