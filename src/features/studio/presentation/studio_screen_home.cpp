/*
 * Offers finished downloads as a source of files for the studio. Three entry points start the same
 * coroutine with a different target; it lists the usable files on a worker thread, fills the
 * picker model and then asks by signal for the picker to be shown. The target is kept in
 * m_homeTarget, which the later choice reads to send its paths to the input, the batch list or the
 * merge list. A choice therefore belongs to the last offer that found files.
 */
#include "core/utils/async/detach.h"
#include "core/utils/files/worker.h"
#include "features/download_runtime/domain/runtime/download_queue_view.h"
#include "features/downloads/domain/state/completed_file_scan.h"
#include "features/studio/domain/studio_text.h"
#include "features/studio/presentation/studio_home_picker_model.h"
#include "features/studio/presentation/studio_screen_controller.h"

#include <QFileInfo>

namespace korvel {

namespace {

// The finished downloads whose file the studio takes and is still there, in
// list order. Every file is looked at once, here, off the UI thread.
QList<StudioHomeFile> homeFilesOf(const DownloadRecords& rows) {
    QList<StudioHomeFile> files;
    for (const DownloadEntity& row : rows) {
        // Rows that fail the status or support test are skipped before their file is looked up on
        // disk.
        if (row.status != DownloadStatus::completed)
            continue;
        const QString path = downloadFilePath(row.savePath, row.filename);
        if (!StudioScreenController::isSupported(path))
            continue;
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        // A row without a title shows its file name. A path that exists but is not a regular file,
        // such as a folder, is listed with size 0.
        files.append(StudioHomeFile{path, row.title.value_or(row.filename), StudioScreenController::kindIconOf(path),
                                    info.isFile() ? info.size() : 0});
    }
    return files;
}

} // namespace

void StudioScreenController::pickFromHome() { detach(offerHomeFiles(HomeTarget::input), this); }

void StudioScreenController::batchAddFromHome() { detach(offerHomeFiles(HomeTarget::batch), this); }

void StudioScreenController::mergeAddFromHome() {
    if (!m_mergeProbing)
        detach(offerHomeFiles(HomeTarget::merge), this);
}

QCoro::Task<> StudioScreenController::offerHomeFiles(HomeTarget target) {
    const Lifetime life(m_scope);
    // The records are shared, not copied: the worker reads the list as it was.
    auto listing = runOnWorker([rows = m_services.downloads->rows()] { return homeFilesOf(rows); });
    QList<StudioHomeFile> files = co_await std::move(listing);
    if (!life)
        co_return;
    const bool single = target == HomeTarget::input;
    // Leaving here keeps the earlier target and picker rows as they were, so they still match each
    // other.
    if (files.isEmpty()) {
        const QString key = single ? QStringLiteral("studio.picker.noHomeMediaYet") : QStringLiteral("studio.picker.noHomeMedia");
        Q_EMIT toast(QStringLiteral("info"), StudioText::tr(key));
        co_return;
    }
    // Set only once the listing is in, together with the rows, so a listing still under way cannot
    // redirect a picker already on screen.
    m_homeTarget = target;
    m_homePicker->offer(std::move(files), !single);
    Q_EMIT homePickerRequested();
}

void StudioScreenController::chooseFromHome(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    switch (m_homeTarget) {
    case HomeTarget::input:
        // The input holds one file, so only the first path is used.
        detach(setFile(paths.front()), this);
        return;
    case HomeTarget::batch:
        // The batch list is left alone during a run, and the choice is dropped without a toast.
        if (m_batchRunning)
            return;
        // Paths are not compared with the list here, so one that is already in it is appended
        // again.
        for (const QString& path : paths)
            if (isSupported(path))
                m_batchPaths.append(path);
        syncBatchRep();
        return;
    case HomeTarget::merge:
        // A choice that arrives once probing began is dropped: the run holds its list.
        if (m_mergeProbing)
            return;
        for (const QString& path : paths)
            if (isSupported(path))
                m_options.merge.files.append(path);
        update();
        return;
    }
}

} // namespace korvel
