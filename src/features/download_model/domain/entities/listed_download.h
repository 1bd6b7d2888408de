#pragma once

#include "features/download_model/domain/entities/download_entity.h"

// What the in-memory list of downloads keeps of a row's long texts. The list
// shows a title, a link and a line of each row; a row that a broken or
// hostile writer filled with a 100 KB title, a link of fifty thousand
// characters or a million chapters would otherwise cost more memory than
// the rest of the list. The list's reading cuts those texts; the row keeps
// them whole, and whoever needs them whole (the detail view, a retry, an
// export) reads the row by its id. Lengths count characters.
namespace korvel::ListedDownload {

// Shown texts (title, description, uploader, error, note) keep this many
// characters: far more than a line shows or a search of the list needs.
inline constexpr int kShownTextLimit = 1024;
// Links (the download's, its page's, its collection's) stay whole up to the
// longest web address the app takes in: they name the download, so the list
// compares and copies them. A longer one is no address the app could have
// taken, and keeps as many characters as a shown text.
inline constexpr int kLinkLimit = 16384;
// Thumbnail addresses and paths longer than a link's bound are listed as
// absent: a cut one would name another picture.

// Chapters longer than this are listed as an empty chapter array: the list
// still sees that the row has chapters.
inline constexpr int kChaptersLimit = 16384;
inline const QString kChaptersElided = QStringLiteral("[]");
// Stored plans and repeat rules longer than this are listed as absent: a
// cut one would not parse, and no real one comes near it.
inline constexpr int kPlanLimit = 65536;

// Whether a shown text or a link of the listed record is as long as the
// list cuts texts to, so it may be cut: whoever needs that text whole reads
// the row. Chapters, pictures and plans listed as absent or empty are not
// told apart from ones that are.
bool mayHoldCutTexts(const DownloadEntity& listed);

// The listed record with each text that the list holds cut put back whole
// from the stored row of the same download.
DownloadEntity withStoredTexts(DownloadEntity listed, const DownloadEntity& stored);

} // namespace korvel::ListedDownload
