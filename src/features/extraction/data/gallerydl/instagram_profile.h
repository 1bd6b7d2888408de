#pragma once

#include "features/extraction/domain/extraction/instagram_profile_page.h"
#include "features/extraction/domain/extraction/instagram_urls.h"

#include <QByteArray>

namespace korvel {

// The reading of an Instagram profile listing from gallery-dl's message
// dump; the URL rules it follows live in the domain.
namespace InstagramProfile {

// Throws GalleryDlException for an error in the dump or output of another shape.
InstagramProfilePage parseOutput(const QString& collectionUrl, const QByteArray& output);
// The page of a listing that printed nothing.
InstagramProfilePage emptyPage(const QString& collectionUrl);

} // namespace InstagramProfile

} // namespace korvel
