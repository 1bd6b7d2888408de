// The subtitle tool: its tracks and line editor, new tracks, and the three
// ways out (soft tracks, burn-in, an SRT file).
#include "core/l10n/app_localizations.h"
#include "core/ui/app_file_picker.h"
#include "core/utils/async/detach.h"
#include "features/studio/domain/studio_languages.h"
#include "features/studio/domain/studio_ports.h"
#include "features/studio/domain/studio_subtitle_files.h"
#include "features/studio/domain/studio_text.h"
#include "features/studio/presentation/studio_screen_controller.h"
#include "features/studio/presentation/studio_subtitle_lines_model.h"
#include "features/studio/domain/studio_transcription.h"

namespace korvel {

namespace {

// The count is used twice: to choose the plural form of the key, and as the text put in its
// placeholder.
QString counted(const QString& key, qsizetype n) {
    return AppLocalizations::cldrPlural(key, n, {{QStringLiteral("count"), QString::number(n)}});
}

// The order of the tests matters. A track without a source stream is new and can be counted at
// once; a stream not read yet has an empty list, so it must be caught before a count of 0 would be
// shown.
QString detailOf(const SubTrack& track) {
    const qsizetype n = track.lines.size();
    if (!track.sourceIndex)
        return counted(QStringLiteral("studio.subtitles.detailNew"), n);
    if (!track.loaded)
        return StudioText::tr(QStringLiteral("studio.subtitles.detailFromVideo"));
    return counted(track.edited ? QStringLiteral("studio.subtitles.detailEdited") : QStringLiteral("studio.subtitles.lineCount"),
                   n);
}

// Besides bounds, this is the test for "nothing open" and "nothing selected", which are stored as
// -1 and so fail it.
bool within(int index, qsizetype size) { return index >= 0 && index < size; }

} // namespace

StudioSubtitlesView StudioScreenController::subtitlesView() const {
    const SubtitleOptions& o = m_options.subtitles;
    StudioSubtitlesView view;
    const qsizetype n = o.tracks.size();
    // The last field is true for a track that differs from the video: one that was edited, or one
    // that has no stream there.
    for (const SubTrack& track : o.tracks)
        view.tracks.append({track.lang, StudioLanguages::label(track.lang), detailOf(track),
                            track.edited || !track.sourceIndex});
    view.countText = n >= 1 ? counted(QStringLiteral("studio.subtitles.trackCount"), n)
                            : StudioText::tr(QStringLiteral("studio.subtitles.noneYet"));
    view.hint = StudioText::tr(n >= 1 ? QStringLiteral("studio.subtitles.listHint") : QStringLiteral("studio.subtitles.emptyHint"));
    view.saveText = n >= 1 ? counted(QStringLiteral("studio.subtitles.saveVideoWith"), n)
                           : StudioText::tr(QStringLiteral("studio.subtitles.saveVideo"));
    view.loading = m_subLoading;
    view.busy = m_subBusy;
    view.seekToken = int(o.seekToken);
    view.seekMs = double(o.seekMs);
    view.aspect = m_input.frameAspect();
    fillTranscription(view);
    // With no track open the view is complete here, and the fields of the editor keep their
    // defaults.
    if (!within(o.openTrack, n))
        return view;
    const SubTrack& open = o.tracks[o.openTrack];
    view.openTrack = o.openTrack;
    view.editingText = StudioText::tr(QStringLiteral("studio.subtitles.editingTrack"),
                                      {{QStringLiteral("language"), StudioLanguages::label(open.lang)}});
    view.lineCountText = open.lines.isEmpty() ? StudioText::tr(QStringLiteral("studio.subtitles.noLines"))
                                              : counted(QStringLiteral("studio.subtitles.lineCount"), open.lines.size());
    if (within(o.selectedLine, open.lines.size())) {
        const SubtitleLine& line = open.lines[o.selectedLine];
        view.selectedLine = o.selectedLine;
        view.selectedText = line.text;
        view.lineHint = StudioText::tr(QStringLiteral("studio.subtitles.lineHint"),
                                       {{QStringLiteral("index"), QString::number(o.selectedLine + 1)}});
        view.startText = StudioSubtitles::clock(line.startMs);
        view.endText = StudioSubtitles::clock(line.endMs);
        // A line must end after it starts: 2000 to 2000 is already bad. The view only flags it,
        // and the edits that set the times do not refuse it.
        view.badTiming = line.startMs >= line.endMs;
    }
    return view;
}

QString StudioScreenController::subLangLabel(const QString& code) const { return StudioLanguages::label(code); }

QList<StudioLangRow> StudioScreenController::subLanguages(const QString& query) const {
    QList<StudioLangRow> rows;
    for (const SubLang& lang : StudioLanguages::matching(query)) {
        const QString label = StudioLanguages::label(lang.key);
        // The native name is left empty when it equals the label, so the row does not show the
        // same word twice.
        rows.append({lang.key, label, lang.native == label ? QString() : lang.native});
    }
    return rows;
}

// Hands the open track's lines to the line model, or an empty list when none is open. The model is
// fed apart from update(), so code that changes which track is open, or adds and removes lines,
// has to call this as well.
void StudioScreenController::showOpenTrack() {
    const SubtitleOptions& o = m_options.subtitles;
    m_subLines->reset(within(o.openTrack, o.tracks.size()) ? o.tracks[o.openTrack].lines : QList<SubtitleLine>{});
}

// Makes sure a track's lines are in memory and tells whether they are. Streams in the video are
// read on first need, and later calls return true at once. The list may change during the read, so
// callers must check their index again after awaiting this.
QCoro::Task<bool> StudioScreenController::loadTrackLines(int index) {
    if (!within(index, m_options.subtitles.tracks.size()))
        co_return false;
    SubTrack& track = m_options.subtitles.tracks[index];
    if (track.loaded)
        co_return true;
    // A track without a source stream has nothing to read, so its present lines count as loaded.
    if (!track.sourceIndex) {
        track.loaded = true;
        co_return true;
    }
    if (!hasInput())
        co_return false;
    const Lifetime life(m_scope);
    // The path and stream number are kept to recognise the track after the read, when the same
    // index may hold another one.
    const QString path = m_input.path;
    const qint64 source = *track.sourceIndex;
    m_subLoading = true;
    update();
    const std::shared_ptr<StudioSubtitleFiles> files = m_services.subtitleFiles;
    auto reading = files->readStream(path, source);
    Result<SubtitleStreamRead> read = co_await caught(std::move(reading));
    if (!life)
        co_return false;
    m_subLoading = false;
    // A read can fail in two ways: the call itself fails, or it succeeds and carries a failure
    // key. An empty key means the lines are good.
    const QString failure = read.isSuccess() ? read.dataOrNull()->failureKey : QStringLiteral("studio.subtitles.trackReadFailed");
    // Another input, or a list changed meanwhile, takes nothing of this read.
    const bool same = m_input.path == path && within(index, m_options.subtitles.tracks.size()) &&
                      m_options.subtitles.tracks[index].sourceIndex == source;
    // A failure is told only if the track is still the one asked for. After a change of input or
    // list the read is dropped without a toast.
    if (!same || !failure.isEmpty()) {
        update();
        if (same)
            Q_EMIT toast(QStringLiteral("info"), StudioText::tr(failure));
        co_return false;
    }
    // Looked up again, because the reference taken before the await may dangle once the list has
    // changed.
    SubTrack& loaded = m_options.subtitles.tracks[index];
    // Two reads of one track can overlap. The first to finish fills the lines, and the later one
    // must not overwrite edits made since.
    if (!loaded.loaded) {
        loaded.lines = read.dataOrNull()->lines;
        loaded.loaded = true;
    }
    update();
    co_return true;
}

// The index is used unchecked, so callers must pass one that is in range, with its lines loaded.
// The first line is selected, or -1 is stored for a track without lines.
void StudioScreenController::openLoadedTrack(int index) {
    SubtitleOptions& o = m_options.subtitles;
    o.openTrack = index;
    o.selectedLine = o.tracks[index].lines.isEmpty() ? -1 : 0;
    showOpenTrack();
    update();
}

void StudioScreenController::openSubTrack(int index) { detach(openSubTrackTask(index), this); }

QCoro::Task<> StudioScreenController::openSubTrackTask(int index) {
    if (!within(index, m_options.subtitles.tracks.size()))
        co_return;
    const Lifetime life(m_scope);
    const bool ready = co_await loadTrackLines(index);
    // Checked a second time, since tracks may have been removed while the lines were read.
    if (life && ready && within(index, m_options.subtitles.tracks.size()))
        openLoadedTrack(index);
}

// Both positions go back to -1 before the model is refreshed, so showOpenTrack finds no open track
// and empties it.
void StudioScreenController::closeSubTrack() {
    m_options.subtitles.openTrack = -1;
    m_options.subtitles.selectedLine = -1;
    showOpenTrack();
    update();
}

// Keeps the open track open by moving its index along: with track 3 open, removing track 1 makes
// it track 2. Removing the open track closes the editor, and removing a later one needs no change.
void StudioScreenController::removeSubTrack(int index) {
    SubtitleOptions& o = m_options.subtitles;
    if (!within(index, o.tracks.size()))
        return;
    o.tracks.removeAt(index);
    if (index == o.openTrack) {
        o.openTrack = -1;
        o.selectedLine = -1;
        showOpenTrack();
    } else if (index < o.openTrack) {
        --o.openTrack;
    }
    update();
}

void StudioScreenController::shiftSubTrack(int index, int deltaMs) { detach(shiftSubTrackTask(index, deltaMs), this); }

// The lines have to be loaded before they can be moved, so shifting a track straight from the list
// may read its stream first.
QCoro::Task<> StudioScreenController::shiftSubTrackTask(int index, int deltaMs) {
    if (!within(index, m_options.subtitles.tracks.size()))
        co_return;
    const Lifetime life(m_scope);
    const bool ready = co_await loadTrackLines(index);
    if (!life || !ready || !within(index, m_options.subtitles.tracks.size()))
        co_return;
    StudioSubtitles::shift(m_options.subtitles.tracks[index], deltaMs);
    // The model shows only the open track, so shifting another one must leave it alone.
    if (index == m_options.subtitles.openTrack)
        showOpenTrack();
    update();
}

void StudioScreenController::setSubTrackLang(int index, const QString& code) {
    if (!within(index, m_options.subtitles.tracks.size()) || code.isEmpty())
        return;
    SubTrack& track = m_options.subtitles.tracks[index];
    track.lang = code;
    // A new language counts as an edit, even if no line was touched.
    track.edited = true;
    update();
}

void StudioScreenController::selectSubLine(int index) {
    SubtitleOptions& o = m_options.subtitles;
    if (!within(o.openTrack, o.tracks.size()) || !within(index, o.tracks[o.openTrack].lines.size()))
        return;
    o.selectedLine = index;
    // Choosing a line also asks the player to go to its start. The token goes up each time, so
    // choosing the same line again still gives a new request although seekMs stays the same.
    o.seekMs = o.tracks[o.openTrack].lines[index].startMs;
    ++o.seekToken;
    update();
}

void StudioScreenController::removeSubLine(int index) {
    SubtitleOptions& o = m_options.subtitles;
    if (!within(o.openTrack, o.tracks.size()) || !within(index, o.tracks[o.openTrack].lines.size()))
        return;
    SubTrack& track = o.tracks[o.openTrack];
    track.lines.removeAt(index);
    track.edited = true;
    // Keeps the selection inside the shortened list: with three lines and the last selected,
    // removing it moves the selection from 2 to 1. Removing the only line gives -1, which means no
    // selection.
    if (o.selectedLine >= track.lines.size())
        o.selectedLine = int(track.lines.size()) - 1;
    showOpenTrack();
    update();
}

void StudioScreenController::addSubLine() {
    SubtitleOptions& o = m_options.subtitles;
    if (!within(o.openTrack, o.tracks.size()))
        return;
    // addLine gives the position of the new line, which becomes the selection. The open track is
    // checked first because it is indexed right here.
    o.selectedLine = StudioSubtitles::addLine(o.tracks[o.openTrack], o.playheadMs, m_input.durationMs());
    showOpenTrack();
    update();
}

// Empties the text of each line but keeps the lines and their times, so they can be written anew.
void StudioScreenController::clearSubText() {
    SubtitleOptions& o = m_options.subtitles;
    if (!within(o.openTrack, o.tracks.size()))
        return;
    SubTrack& track = o.tracks[o.openTrack];
    for (SubtitleLine& line : track.lines)
        line.text.clear();
    track.edited = true;
    showOpenTrack();
    update();
}

// The shared way in for edits to the selected line; nothing runs without a valid track and line.
// Only the changed row is sent to the model, not a full reset. It does not call update(), so a
// caller whose change shows elsewhere in the view must do so.
void StudioScreenController::editSelectedLine(const std::function<void(SubtitleLine&)>& edit) {
    SubtitleOptions& o = m_options.subtitles;
    if (!within(o.openTrack, o.tracks.size()) || !within(o.selectedLine, o.tracks[o.openTrack].lines.size()))
        return;
    SubTrack& track = o.tracks[o.openTrack];
    edit(track.lines[o.selectedLine]);
    track.edited = true;
    m_subLines->changeRow(o.selectedLine, track.lines[o.selectedLine]);
}

void StudioScreenController::setSubLineText(const QString& text) {
    // The field holds the text already: only the table's row is told.
    editSelectedLine([&text](SubtitleLine& line) { line.text = text; });
}

// A which of 0 sets the start, and any other value sets the end. The update() refreshes the clock
// texts and the timing flag, which are part of the view and not of the row.
void StudioScreenController::subLineToPlayhead(int which) {
    const qint64 at = m_options.subtitles.playheadMs;
    editSelectedLine([which, at](SubtitleLine& line) { (which == 0 ? line.startMs : line.endMs) = at; });
    update();
}

// Uses the same which as subLineToPlayhead. The sum is left to StudioSubtitles::nudged, so the
// rule for the result lives there.
void StudioScreenController::nudgeSubLine(int which, int deltaMs) {
    editSelectedLine([which, deltaMs](SubtitleLine& line) {
        qint64& ms = which == 0 ? line.startMs : line.endMs;
        ms = StudioSubtitles::nudged(ms, deltaMs);
    });
    update();
}

// Transcription has its own task. The other sources share addSubTrackTask, where anything but
// "import" and "copy" gives an empty track.
void StudioScreenController::addSubTrack(const QString& lang, const QString& source, int copyFrom) {
    if (source == u"transcribe")
        detach(transcribeTask(lang), this);
    else
        detach(addSubTrackTask(lang, source, copyFrom), this);
}

// The strings are taken by value because the task is detached: it can outlive the references
// addSubTrack was given, so the coroutine has to own them.
QCoro::Task<> StudioScreenController::addSubTrackTask(QString lang, QString source, int copyFrom) {
    if (source == u"import") {
        co_await importSubTrackTask(lang);
        co_return;
    }
    // Having no source index marks the track as new, so loadTrackLines never goes to the video for
    // it.
    SubTrack track{lang, std::nullopt, true, true};
    if (source == u"copy") {
        const Lifetime life(m_scope);
        const bool ready = co_await loadTrackLines(copyFrom);
        if (!life || !ready)
            co_return;
        track.lines = StudioSubtitles::timingsOf(m_options.subtitles.tracks[copyFrom].lines);
    }
    m_options.subtitles.tracks.append(track);
    // The track just appended is the last one and needs no reading, which meets the conditions of
    // openLoadedTrack.
    openLoadedTrack(int(m_options.subtitles.tracks.size()) - 1);
}

// Reads a subtitle file into a new track. A cancelled picker ends it silently, while an unreadable
// file and a file without lines each get their own toast. The new track is added but not opened.
QCoro::Task<> StudioScreenController::importSubTrackTask(QString lang) {
    const Lifetime life(m_scope);
    auto picking = pickMedia(QStringLiteral("studio.subtitles.importTitle"), false, FilePickType::custom,
                             {QStringLiteral("srt"), QStringLiteral("vtt"), QStringLiteral("ass"), QStringLiteral("ssa")});
    const std::optional<std::vector<PickedFile>> files = co_await std::move(picking);
    if (!life || !files || files->empty() || files->front().path.isEmpty())
        co_return;
    const std::optional<QString> text = m_services.subtitleFiles->readImport(files->front().path);
    if (!text) {
        Q_EMIT toast(QStringLiteral("error"), StudioText::tr(QStringLiteral("studio.subtitles.fileReadFailed")));
        co_return;
    }
    QList<SubtitleLine> lines = parseSubtitles(*text);
    if (lines.isEmpty()) {
        Q_EMIT toast(QStringLiteral("info"), StudioText::tr(QStringLiteral("studio.subtitles.noLinesInFile")));
        co_return;
    }
    // Counted before the lines are moved into the track, since the list cannot be relied on for
    // its size afterwards.
    const qsizetype n = lines.size();
    m_options.subtitles.tracks.append(SubTrack{lang, std::nullopt, true, true, std::move(lines)});
    update();
    Q_EMIT toast(QStringLiteral("info"), counted(QStringLiteral("studio.subtitles.imported"), n));
}

void StudioScreenController::saveSubtitles() { detach(saveSubtitlesTask(), this); }

// Queues one job that saves the video with all its tracks. Each track either stays as the stream
// it is or is written to a temporary file. The checks go from cheap to costly, and a single track
// that cannot be used stops the whole save before anything is queued.
QCoro::Task<> StudioScreenController::saveSubtitlesTask() {
    const QList<SubTrack> tracks = m_options.subtitles.tracks;
    if (tracks.isEmpty()) {
        Q_EMIT toast(QStringLiteral("info"), StudioText::tr(QStringLiteral("studio.subtitles.needTrack")));
        co_return;
    }
    if (m_subBusy)
        co_return;
    // The mux would turn every stream into text, which a picture stream cannot become.
    const int pictures = StudioSubtitles::pictureTrackFor(StudioSubtitles::outputFormat(m_input.extension()), tracks,
                                                          m_input.mediaInfo);
    // The result is the position of the first track in the way, so 0 is a hit and only a negative
    // value means there is none.
    if (pictures >= 0) {
        Q_EMIT toast(QStringLiteral("info"),
                     StudioText::tr(QStringLiteral("studio.subtitles.pictureTrackToMp4"),
                                    {{QStringLiteral("language"), StudioLanguages::label(tracks[pictures].lang)}}));
        co_return;
    }
    QList<SubtitleTrackSpec> specs;
    for (const SubTrack& track : tracks) {
        // Tested before the blank check: a kept stream may never have been read, and its empty
        // list would otherwise look like a track without text.
        if (StudioSubtitles::keepsStream(track)) {
            specs.append(StudioSubtitles::specOf(track, std::nullopt));
            continue;
        }
        if (StudioSubtitles::isBlank(track)) {
            Q_EMIT toast(QStringLiteral("info"),
                         StudioText::tr(QStringLiteral("studio.subtitles.trackEmptyNamed"),
                                        {{QStringLiteral("language"), StudioLanguages::label(track.lang)}}));
            co_return;
        }
        const std::optional<QString> file = m_services.subtitleFiles->writeTemporary(track.lang, track.lines);
        if (!file) {
            Q_EMIT toast(QStringLiteral("error"), StudioText::tr(QStringLiteral("studio.subtitles.prepareFailed")));
            co_return;
        }
        specs.append(StudioSubtitles::specOf(track, file));
    }
    const Lifetime life(m_scope);
    // No await lies between the busy check above and this line, so two saves cannot both get past
    // it.
    m_subBusy = true;
    update();
    auto queuing = queue(m_input, StudioSubtitles::saveConfig(m_input.extension(), std::move(specs)),
                         QStringLiteral("subs"), true);
    Result<ConversionJob> job = co_await caught(std::move(queuing));
    if (!life)
        co_return;
    // Cleared whether or not queuing worked, or one failure would block each later save. The
    // result goes to reportQueued in both cases.
    m_subBusy = false;
    update();
    reportQueued(job, StudioToolId::subtitles);
}

void StudioScreenController::burnSubTrack(int index) { detach(burnSubTrackTask(index), this); }

// Gives burning and exporting a track that surely has text, loading it first if needed. Nullopt
// means the caller just stops: a blank track has had its toast here, and a failed read had its own
// in loadTrackLines.
QCoro::Task<std::optional<SubTrack>> StudioScreenController::trackWithText(int index) {
    if (!within(index, m_options.subtitles.tracks.size()))
        co_return std::nullopt;
    const Lifetime life(m_scope);
    const bool ready = co_await loadTrackLines(index);
    if (!life || !ready || !within(index, m_options.subtitles.tracks.size()))
        co_return std::nullopt;
    if (StudioSubtitles::isBlank(m_options.subtitles.tracks[index])) {
        Q_EMIT toast(QStringLiteral("info"), StudioText::tr(QStringLiteral("studio.subtitles.trackEmpty")));
        co_return std::nullopt;
    }
    // A copy: the coroutine's return would move from the member itself.
    SubTrack copy = m_options.subtitles.tracks[index];
    co_return copy;
}

QCoro::Task<> StudioScreenController::burnSubTrackTask(int index) {
    const Lifetime life(m_scope);
    const std::optional<SubTrack> found = co_await trackWithText(index);
    if (!life || !found)
        co_return;
    // This refers to the task's own copy, so edits made while the job is being queued do not reach
    // it.
    const SubTrack& track = *found;
    const std::optional<QString> file = m_services.subtitleFiles->writeTemporary(track.lang, track.lines);
    if (!file) {
        Q_EMIT toast(QStringLiteral("error"), StudioText::tr(QStringLiteral("studio.subtitles.prepareFailed")));
        co_return;
    }
    // While this is set, saveSubtitlesTask returns at its busy check.
    m_subBusy = true;
    update();
    auto queuing = queue(m_input, StudioSubtitles::burnConfig(m_input.extension(), *file), QStringLiteral("subtitled"), true);
    Result<ConversionJob> job = co_await caught(std::move(queuing));
    if (!life)
        co_return;
    m_subBusy = false;
    update();
    reportQueued(job, StudioToolId::subtitles, false);
}

void StudioScreenController::exportSubTrack(int index) { detach(exportSubTrackTask(index), this); }

// Writes the file directly instead of queuing a job, so the busy flag is not used. On success the
// toast names the file with the name exportSrt returned, and without a name it reports the
// failure.
QCoro::Task<> StudioScreenController::exportSubTrackTask(int index) {
    const Lifetime life(m_scope);
    const std::optional<SubTrack> found = co_await trackWithText(index);
    if (!life || !found)
        co_return;
    const SubTrack& track = *found;
    const std::optional<QString> name = m_services.subtitleFiles->exportSrt(
        outputDir(), m_input.path, StudioSubtitles::exportCode(track.lang), track.lines);
    if (name)
        Q_EMIT toast(QStringLiteral("info"),
                     StudioText::tr(QStringLiteral("studio.subtitles.savedSrt"), {{QStringLiteral("filename"), *name}}));
    else
        Q_EMIT toast(QStringLiteral("error"), StudioText::tr(QStringLiteral("studio.subtitles.saveSrtFailed")));
}

} // namespace korvel
