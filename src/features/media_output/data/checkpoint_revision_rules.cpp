/*
 * Decides whether one revision of a checkpoint journal is acceptable, alone and as the successor
 * of the revision before it. validate runs the checks in a fixed order: identity and basic shape
 * first, because later checks index fields without testing for them, then contents, and last the
 * step from the predecessor. The first broken rule throws, so a normal return means that all of
 * them held. The predecessor must have passed validate itself, since its fields are read without
 * being checked again. The only state kept between calls is a per-thread copy of the last bundle
 * read.
 */
#include "features/media_output/data/checkpoint_revision_rules.h"

#include "core/utils/json_fields.h"
#include "features/media_output/data/checkpoint_fingerprints.h"
#include "features/media_output/data/media_checkpoint_outcome.h"
#include "features/media_output/domain/media_source_bundle.h"

#include <QDir>
#include <QSet>
#include <QStringList>

namespace korvel::CheckpointRevisionRules {

// Does not test that the member is a list; callers that read unchecked data do this themselves.
Json listOrEmpty(const Json& revision, const char* key) {
    const Json* list = JsonLenient::member(revision, key);
    return list ? *list : Json::array();
}

// The files that processing works on: the edited ones once an edit exists, otherwise the acquired
// ones. The result refers into the revision, which must outlive it.
const Json& workingSources(const Json& revision) {
    return JsonLenient::member(revision, "editedSources") ? revision["editedSources"] : revision["sources"];
}

namespace {

// These texts are stored in journals and are also spelled out in the retention code. Changing one
// would make existing journals fail checkIdentity.
const QString kSourceReady = QStringLiteral("sourceReady");
const QString kEditReady = QStringLiteral("editReady");
const QString kProcessing = QStringLiteral("processing");
const QString kOutputVerified = QStringLiteral("outputVerified");
const QString kDeliveryPending = QStringLiteral("deliveryPending");
const QString kDelivered = QStringLiteral("delivered");

[[noreturn]] void fail(const char* message) {
    throw FormatError(QString::fromLatin1(message));
}

// Relies on checkIdentity having proved that the field is an integer from 1 to 6.
int version(const Json& revision) {
    return revision["version"].get<int>();
}

QString stage(const Json& revision) {
    return jsonString(revision["stage"]);
}

// Compares the serialized form, which is stricter than comparing values: the numbers 1 and 1.0 are
// equal as values but differ as text.
bool textsEqual(const Json& a, const Json& b) {
    return a.dump() == b.dump();
}

void checkIdentity(const Json& r, int n, qint64 downloadId, const QString& workspace) {
    static const QStringList stages{kSourceReady,    kEditReady,       kProcessing,
                                    kOutputVerified, kDeliveryPending, kDelivered};
    // Each contains test stands before the access to its field, because indexing a constant object
    // with a missing key is undefined. The stored revision number must equal n, so a revision
    // moved to another position in the history is refused.
    if (!r.contains("version") || !r["version"].is_number_integer() || version(r) < 1 || version(r) > 6 ||
        !r.contains("downloadId") || !r["downloadId"].is_number_integer() ||
        r["downloadId"].get<qint64>() != downloadId || !r.contains("workspace") ||
        jsonString(r["workspace"]) != workspace || !r.contains("revision") ||
        !r["revision"].is_number_integer() || r["revision"].get<qint64>() != n)
        fail("Foreign checkpoint");
    if (!r.contains("stage") || !stages.contains(jsonString(r["stage"])))
        fail("Invalid checkpoint history");
    // From here on the other checks may index bundle, sources and outputs freely.
    if (!r.contains("bundle") || !r.contains("sources") || !r.contains("outputs") ||
        !r["sources"].is_array() || !r["outputs"].is_array())
        throw JsonFieldTypeError(QStringLiteral("Checkpoint sources and outputs must be arrays"));
}

// The results of an independent collection: each item changes only while
// it is the one active writer, and the final manifest is built from them.
void checkIndependentFinal(const Json& r, const MediaSourceBundle& collection) {
    const Json& items = r["items"];
    // Rebuilds the manifest in a fixed order: the output of each media asset in bundle order, then
    // the required other assets as the working sources record them. For a.mp4, a.srt (required)
    // and b.mp4 that gives a's output, b's output, a.srt. The same entries in another order fail.
    Json expected = Json::array();
    for (const MediaSourceAsset& asset : collection.assets()) {
        if (asset.role != MediaAssetRole::media)
            continue;
        if (!items.contains(asset.name.toStdString()))
            fail("Incomplete independent output set");
        for (const Json& output : items[asset.name.toStdString()]["outputs"])
            expected.push_back(output);
    }
    QSet<QString> sidecars;
    for (const MediaSourceAsset& asset : collection.assets()) {
        if (asset.role != MediaAssetRole::media && collection.requiresAsset(asset))
            sidecars.insert(asset.name);
    }
    for (const Json& entry : workingSources(r)) {
        if (sidecars.contains(jsonString(entry["name"])))
            expected.push_back(entry);
    }
    // The outcome of the whole revision must repeat that of the first asset's item, and no item
    // may still be active.
    const Json& first = items[collection.assets().first().name.toStdString()];
    if (JsonLenient::member(r, "activeItem") || !textsEqual(r["outputs"], expected) ||
        !textsEqual(r.value("outcome", Json()), first["outcome"]))
        fail("Independent final manifest differs from items");
}

void checkIndependentHistory(const Json& r, const Json& p) {
    const Json& items = r["items"];
    // The predecessor may have no items at all, for instance when it has an older version; then
    // every item counts as new.
    const Json previousItems = p.contains("items") && p["items"].is_object() ? p["items"] : Json::object();
    for (auto it = previousItems.begin(); it != previousItems.end(); ++it) {
        if (!items.contains(it.key()))
            fail("Independent evidence removed");
    }
    QStringList changed;
    for (auto it = items.begin(); it != items.end(); ++it) {
        // Collects items that are new or whose text differs. Removed items were already refused
        // above.
        if (!previousItems.contains(it.key()) || !textsEqual(previousItems[it.key()], it.value()))
            changed << QString::fromStdString(it.key());
    }
    const Json pActive = p.value("activeItem", Json());
    const Json rActive = r.value("activeItem", Json());
    if (!changed.isEmpty()) {
        const std::string k = changed.first().toStdString();
        // At most one item may change per step, and it must be the active one both before and
        // after. So an item is made active in one revision and gets its result in a later one.
        // Replacing an existing result also needs writersStopped to be false before the step; a
        // missing flag reads as true here and refuses the replacement.
        const bool byWriter = changed.size() == 1 && stage(p) == kProcessing && stage(r) == kProcessing &&
                              pActive == k && rActive == k &&
                              (p.value("writersStopped", true) == false || !previousItems.contains(k));
        if (!byWriter)
            fail("Independent evidence changed outside its writer");
    }
    // Another item may become active only after the predecessor recorded its writers as stopped.
    // This holds for the first active item too, while clearing the field is not restricted.
    if (!rActive.is_null() && rActive != pActive && !JsonLenient::isTrue(p, "writersStopped"))
        fail("Previous independent writer is unsettled");
}

// Where items may appear depends on the version: up to 4 nowhere, in 5 for a bundle that is
// independent from the start, in 6 for a collection that comes into being through an edit.
void checkIndependent(const Json& r, const std::optional<Json>& p, const MediaSourceBundle& frozen) {
    const int v = version(r);
    if (v <= 4) {
        if (frozen.layout() == MediaSourceLayout::independent || r.contains("items") ||
            r.contains("activeItem"))
            fail("Independent items require journal v5");
        return;
    }
    if (v == 6) {
        if (!frozen.splitChaptersAfterEdit() || !r.contains("items") || !r["items"].is_object())
            fail("Invalid edited collection intent");
        // Without an edited bundle there is no collection to hold results for. This covers the
        // time before the edit and also a restart that discards it; the early return skips the
        // history check, so such a restart may drop earlier items.
        if (!JsonLenient::member(r, "editedBundle")) {
            if (!r["items"].empty() || JsonLenient::member(r, "activeItem"))
                fail("Premature edited collection items");
            return;
        }
    }
    // In version 6 the items belong to the edited bundle, not to the frozen one.
    const MediaSourceBundle collection = v == 6 ? MediaSourceBundle::fromJson(r["editedBundle"]) : frozen;
    if (collection.layout() != MediaSourceLayout::independent ||
        (v == 5 && (r.contains("editedBundle") || r.contains("editedSources"))) || !r.contains("items") ||
        !r["items"].is_object())
        fail("Invalid independent journal");
    QSet<QString> media;
    QSet<QString> assets;
    for (const MediaSourceAsset& asset : collection.assets()) {
        assets.insert(asset.name);
        if (asset.role == MediaAssetRole::media)
            media.insert(asset.name);
    }
    // Only media assets can be active or have a result; other assets join the final manifest as
    // they are.
    const Json active = r.value("activeItem", Json());
    if (!active.is_null() && (!active.is_string() || !media.contains(jsonString(active))))
        fail("Unknown independent item");
    const Json& items = r["items"];
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (!media.contains(QString::fromStdString(it.key())))
            fail("Unknown independent item");
    }
    QSet<QString> primaries;
    for (auto it = items.begin(); it != items.end(); ++it) {
        const QString item = QString::fromStdString(it.key());
        const Json& result = it.value();
        if (!result.is_object() || result.size() != 2 || !result.contains("outputs") ||
            !result.contains("outcome"))
            fail("Invalid independent output");
        const MediaCheckpointOutcome outcome = MediaCheckpointOutcome::fromJson(result["outcome"]);
        const Json& outputs = result["outputs"];
        // Each item has exactly one output, named by its outcome and used by no other item. It may
        // carry the name of an asset only if that is its own: item a.mp4 may produce a.mp4, but
        // not b.mp4 when b.mp4 is also an asset.
        if (!CheckpointFingerprints::isValidList(outputs) || outputs.size() != 1 ||
            jsonString(outputs[0]["name"]) != outcome.primaryOutput ||
            primaries.contains(outcome.primaryOutput) ||
            (assets.contains(outcome.primaryOutput) && outcome.primaryOutput != item))
            fail("Invalid independent output");
        primaries.insert(outcome.primaryOutput);
        if (!outcome.sourceFallbackReason) {
            if (!outcome.matchesIntent(collection.request()))
                fail("Independent outcome differs from frozen intent");
            continue;
        }
        // A fallback result must be the item's own working source with an identical entry, so a
        // failed conversion cannot be recorded as a kept source.
        const Json& sources = workingSources(r);
        const bool preserved = std::any_of(sources.begin(), sources.end(), [&](const Json& entry) {
            return jsonString(entry["name"]) == item && textsEqual(entry, outputs[0]);
        });
        if (!preserved)
            fail("Independent fallback must preserve its source");
    }
    if (stage(r) == kOutputVerified || stage(r) == kDeliveryPending || stage(r) == kDelivered)
        checkIndependentFinal(r, collection);
    // Without a predecessor, or when version 6 has only now gained its edited bundle, there is no
    // item history to compare with, so items must be empty and none active.
    if (p && !(v == 6 && !JsonLenient::member(*p, "editedBundle"))) {
        checkIndependentHistory(r, *p);
        return;
    }
    if (!items.empty() || !active.is_null())
        fail("Premature independent result");
}

void checkSources(const Json& r, const MediaSourceBundle& bundle) {
    const Json& sources = r["sources"];
    if (!CheckpointFingerprints::isValidList(sources) || sources.size() != size_t(bundle.assets().size()))
        fail("Invalid source fingerprints");
    // Fingerprints follow the order of the bundle's assets: entry i must have the name and size of
    // asset i.
    for (qsizetype i = 0; i < bundle.assets().size(); ++i) {
        if (jsonString(sources[size_t(i)]["name"]) != bundle.assets()[i].name ||
            sources[size_t(i)]["bytes"].get<qint64>() != bundle.assets()[i].bytes)
            fail("Invalid source fingerprints");
    }
}

void checkEdits(const Json& r, const MediaSourceBundle& bundle) {
    const Json superseded = listOrEmpty(r, "supersededEdits");
    // Each discarded edit leaves one fingerprint list here, at most 32, and only versions 4 and 6
    // can have any.
    if (!superseded.is_array() || superseded.size() > 32 ||
        !std::all_of(superseded.begin(), superseded.end(), CheckpointFingerprints::isValidList) ||
        (!superseded.empty() && version(r) != 4 && version(r) != 6))
        fail("Invalid superseded edit history");
    const bool edited = JsonLenient::member(r, "editedBundle");
    // A bundle that asks for a content edit may lack the result only until the edit is done.
    // Otherwise unedited media could pass as finished.
    if (bundle.hasContentEdit() && !edited && stage(r) != kSourceReady && stage(r) != kProcessing)
        fail("Required content edit is missing");
    if (stage(r) == kEditReady && version(r) != 4 && version(r) != 6)
        fail("Missing edit-ready evidence");
    if (version(r) < 4 && (r.contains("editedBundle") || r.contains("editedSources")))
        fail("Legacy journal cannot contain an edit");
    if (version(r) == 4 || version(r) == 6) {
        if (edited) {
            if (!r["editedBundle"].is_object())
                fail("Missing edited bundle");
            const MediaSourceBundle editedBundle = MediaSourceBundle::fromJson(r["editedBundle"]);
            const Json& editedSources = r.contains("editedSources") ? r["editedSources"] : Json();
            // The edited bundle must have its edit applied and keep the original request. An edit
            // that splits chapters must give an independent layout in version 6, any other edit a
            // different layout in version 4. The terms are evaluated in order, so the size is read
            // only from a valid list.
            bool valid = editedSources.is_array() && bundle.hasContentEdit() &&
                         !editedBundle.hasContentEdit() &&
                         bundle.splitChaptersAfterEdit() ==
                             (editedBundle.layout() == MediaSourceLayout::independent) &&
                         bundle.splitChaptersAfterEdit() == (version(r) == 6) &&
                         textsEqual(bundle.request().toJson(), editedBundle.request().toJson()) &&
                         CheckpointFingerprints::isValidList(editedSources) &&
                         editedSources.size() == size_t(editedBundle.assets().size());
            // The loop stops at the first mismatch and does not run if the terms above failed, so
            // the index stays within editedSources.
            for (qsizetype i = 0; valid && i < editedBundle.assets().size(); ++i) {
                valid = jsonString(editedSources[size_t(i)]["name"]) == editedBundle.assets()[i].name &&
                        editedSources[size_t(i)]["bytes"].get<qint64>() == editedBundle.assets()[i].bytes;
            }
            if (!valid)
                fail("Invalid edited bundle");
        } else if (stage(r) != kProcessing || superseded.empty() || JsonLenient::member(r, "editedSources") ||
                   !bundle.hasContentEdit()) {
            // In versions 4 and 6 the edited bundle may be missing only while processing runs
            // again after a discarded edit, which the superseded list proves.
            fail("Missing edited bundle without a local restart");
        }
    }
}

void checkOutcome(const Json& r, const MediaSourceBundle& bundle) {
    // Version 1 has no outcome at any stage, so the later demand for one must not reach it.
    if (version(r) == 1) {
        if (r.contains("outcome"))
            fail("Legacy checkpoint cannot carry an outcome");
        return;
    }
    if (isEarlyStage(stage(r))) {
        if (JsonLenient::member(r, "outcome"))
            fail("Premature media outcome");
        return;
    }
    if (!r.contains("outcome") || !r["outcome"].is_object())
        fail("Missing verified outcome");
    const MediaCheckpointOutcome outcome = MediaCheckpointOutcome::fromJson(r["outcome"]);
    const Json& outputs = r["outputs"];
    // The primary output has to be among the recorded outputs; an outcome naming a file without a
    // fingerprint is refused.
    const auto output = std::find_if(outputs.begin(), outputs.end(), [&](const Json& o) {
        return o.is_object() && o.contains("name") && jsonString(o["name"]) == outcome.primaryOutput;
    });
    if (output == outputs.end())
        fail("Outcome does not match frozen intent or output");
    if (!outcome.sourceFallbackReason) {
        if (!outcome.matchesIntent(bundle.request()))
            fail("Outcome does not match frozen intent or output");
        return;
    }
    const bool edited = JsonLenient::member(r, "editedBundle");
    const Json& working = edited ? r["editedSources"] : r["sources"];
    const MediaSourceBundle workingBundle = edited ? MediaSourceBundle::fromJson(r["editedBundle"]) : bundle;
    // A fallback claims that the working media was kept unchanged, so size and hash must match a
    // working source of the same name. That source must also be media, so a subtitle cannot stand
    // in for the video.
    const bool kept = std::any_of(working.begin(), working.end(), [&](const Json& s) {
        return jsonString(s["name"]) == outcome.primaryOutput && s["bytes"] == (*output)["bytes"] &&
               s["sha256"] == (*output)["sha256"];
    });
    const bool isMedia =
        std::any_of(workingBundle.assets().begin(), workingBundle.assets().end(), [&](const auto& a) {
            return a.name == outcome.primaryOutput && a.role == MediaAssetRole::media;
        });
    if (!kept || !isMedia)
        fail("Source fallback must retain exact acquired media");
}

void checkFlagsAndScratch(const Json& r) {
    if ((r.contains("retired") && !r["retired"].is_boolean()) ||
        (r.contains("writersStopped") && !r["writersStopped"].is_boolean()))
        fail("Invalid cleanup authority");
    const Json scratch = listOrEmpty(r, "scratch");
    // Versions 5 and 6 may list 64 folders, earlier ones 32.
    const size_t limit = version(r) >= 5 ? 64 : 32;
    if (!scratch.is_array() || scratch.size() > limit)
        fail("Invalid scratch ownership");
    QSet<QString> seen;
    for (const Json& entry : scratch) {
        const QString name = jsonString(entry);
        // Only the last path part must carry the prefix: "tmp/.media-output-7" passes and
        // ".media-output-7/tmp" does not. Cleanup deletes what these folders hold, so ordinary
        // folders must not get into the list.
        if (!entry.is_string() || seen.contains(name) || !CheckpointFingerprints::isSafeName(name) ||
            !name.section(QLatin1Char('/'), -1).startsWith(QStringLiteral(".media-output-")))
            fail("Invalid scratch ownership");
        for (const Json& source : r["sources"]) {
            const QString sourceName = jsonString(source["name"]);
            // A source may neither be a scratch entry nor lie inside one. Outputs are not
            // restricted this way; cleanup skips recorded files while it clears scratch.
            if (sourceName == name || sourceName.startsWith(name + QLatin1Char('/')))
                fail("Invalid scratch ownership");
        }
        seen.insert(name);
    }
}

void checkDelivery(const Json& r) {
    const bool early = isEarlyStage(stage(r));
    const Json& outputs = r["outputs"];
    // A step back to processing must therefore empty the outputs.
    if (early && !outputs.empty())
        fail("Premature output");
    if (!early && !CheckpointFingerprints::isValidList(outputs))
        fail("Missing verified outputs");
    // The names list is required at every stage and stays empty until delivery begins.
    if (!r.contains("names") || !r["names"].is_array() ||
        !std::all_of(r["names"].begin(), r["names"].end(), [](const Json& n) { return n.is_string(); }))
        throw JsonFieldTypeError(QStringLiteral("Checkpoint names must be texts"));
    const Json& names = r["names"];
    if (stage(r) == kDeliveryPending || stage(r) == kDelivered) {
        QSet<QString> seen;
        // Delivery needs an absolute destination and one distinct name per output. With two
        // outputs, the names a.mp4 and a.mp4 fail because the second file would land on the first.
        bool valid = r.contains("destination") && r["destination"].is_string() &&
                     QDir::isAbsolutePath(jsonString(r["destination"])) && names.size() == outputs.size();
        for (const Json& n : names) {
            valid =
                valid && CheckpointFingerprints::isSafeName(jsonString(n)) && !seen.contains(jsonString(n));
            seen.insert(jsonString(n));
        }
        if (!valid)
            fail("Invalid delivery intent");
    } else if (JsonLenient::member(r, "destination") || !names.empty()) {
        fail("Premature delivery");
    }
}

// A journal may rise in version only at the step that brings the new kind of evidence: 2 and 3
// when output is verified, 4 and 6 when an edit is ready. No step leads up to 5, so such a journal
// has that version from its first revision.
bool legalVersionStep(const Json& p, const Json& r) {
    const int from = version(p);
    const int to = version(r);
    if (to < from)
        return false;
    if (to == from)
        return true;
    if (to == 2)
        return from == 1 && stage(p) == kProcessing && stage(r) == kOutputVerified;
    if (to == 3)
        return from <= 2 && stage(p) == kProcessing && stage(r) == kOutputVerified;
    if (to == 4 || to == 6)
        return stage(p) == kProcessing && stage(r) == kEditReady;
    return false;
}

bool legalStageStep(const Json& p, const Json& r) {
    // Verified output may go back to processing, but once delivery is pending there is no way
    // back. Pending may repeat, and delivered has no next stage.
    static const QMap<QString, QStringList> next{
        {kSourceReady, {kProcessing}},
        {kProcessing, {kProcessing, kOutputVerified, kEditReady}},
        {kEditReady, {kProcessing}},
        {kOutputVerified, {kDeliveryPending, kProcessing}},
        {kDeliveryPending, {kDeliveryPending, kDelivered}},
        {kDelivered, {}},
    };
    if (next.value(stage(p)).contains(stage(r)))
        return true;
    // Lets cleanup set the retired mark without moving the stage. It works once, because the
    // predecessor must not be retired yet, and not during a pending delivery.
    const bool retirementRepeat =
        stage(r) == stage(p) && stage(p) != kDeliveryPending && !JsonLenient::isTrue(p, "retired") &&
        JsonLenient::isTrue(r, "retired");
    // From version 3 on, verified output may repeat its stage while the predecessor says that
    // writers are still running. This leaves room for a revision that records them as stopped.
    const bool writersSettled = version(p) >= 3 && stage(p) == kOutputVerified &&
                                stage(r) == kOutputVerified && p.contains("writersStopped") &&
                                p["writersStopped"] == false;
    return retirementRepeat || writersSettled;
}

void checkAgainst(const Json& r, const Json& p) {
    if (!legalVersionStep(p, r))
        fail("Invalid checkpoint version transition");
    // Retirement is permanent: files may already be deleted, so a later revision must not drop the
    // mark. Bundle and sources stay the same for the whole life of the journal.
    if (!legalStageStep(p, r) || (JsonLenient::isTrue(p, "retired") && !JsonLenient::isTrue(r, "retired")) ||
        r["bundle"] != p["bundle"] || r["sources"] != p["sources"])
        fail("Invalid checkpoint history");
    const bool pEdited = JsonLenient::member(p, "editedBundle");
    const bool rEdited = JsonLenient::member(r, "editedBundle");
    const bool discarded = pEdited && !rEdited;
    // The superseded list must equal the old one, plus the edited sources dropped in this very
    // step. If p has an empty list and edited sources E, and r has no edited bundle, r must list
    // exactly E. The files of a discarded edit thus stay known to cleanup.
    Json expected = listOrEmpty(p, "supersededEdits");
    if (discarded)
        expected.push_back(p["editedSources"]);
    if (!textsEqual(listOrEmpty(r, "supersededEdits"), expected) ||
        (discarded && (stage(r) != kProcessing || !JsonLenient::isTrue(p, "writersStopped") ||
                       !JsonLenient::isTrue(r, "writersStopped") || JsonLenient::member(r, "editedSources"))))
        fail("Invalid local edit restart");
    if (pEdited && !discarded &&
        (!textsEqual(r["editedBundle"], p["editedBundle"]) ||
         !textsEqual(r["editedSources"], p["editedSources"])))
        fail("Edited sources changed");
    // An edit appears only at the step from processing to editReady, with its writers stopped.
    if (!pEdited && rEdited &&
        (stage(p) != kProcessing || stage(r) != kEditReady || !JsonLenient::isTrue(r, "writersStopped")))
        fail("Premature edit handoff");
    const bool writersSettled = version(p) >= 3 && stage(p) == kOutputVerified &&
                                stage(r) == kOutputVerified && p.contains("writersStopped") &&
                                p["writersStopped"] == false;
    // Outputs and outcome are fixed once verified. Two steps are exempt: back to processing, which
    // has to clear them, and the repeat of outputVerified after writers were still running.
    if ((stage(p) == kOutputVerified && stage(r) != kProcessing && !writersSettled) ||
        stage(p) == kDeliveryPending || stage(p) == kDelivered) {
        if (!textsEqual(r["outputs"], p["outputs"]))
            fail("Verified outputs changed");
        if (!textsEqual(r.value("outcome", Json()), p.value("outcome", Json())))
            fail("Verified outcome changed");
    }
    // The destination is fixed as soon as delivery is pending. Names may still change from one
    // pending revision to the next, but the step to delivered must repeat the last pending names.
    if (stage(p) == kDeliveryPending &&
        (!textsEqual(r.value("destination", Json()), p.value("destination", Json())) ||
         (stage(r) == kDelivered && !textsEqual(r["names"], p["names"]))))
        fail("Delivery intent changed");
}

// Reading a bundle checks every invariant; a journal reads the same one for each revision.
MediaSourceBundle frozenBundle(const Json& json) {
    // Holds one bundle per thread, so no lock is needed. The whole Json is the key, so a journal
    // with another bundle replaces the entry instead of getting a stale one.
    thread_local std::optional<std::pair<Json, MediaSourceBundle>> last;
    if (!last || last->first != json)
        last.emplace(json, MediaSourceBundle::fromJson(json));
    return last->second;
}

} // namespace

// Stages in which no outputs or outcome may exist yet. An unknown text gives false, which is why
// checkIdentity rejects those beforehand.
bool isEarlyStage(const QString& s) {
    return s == kSourceReady || s == kProcessing || s == kEditReady;
}

void validate(const Json& r, int n, const std::optional<Json>& previous, qint64 downloadId,
              const QString& workspace) {
    if (!r.is_object())
        throw JsonFieldTypeError(QStringLiteral("A checkpoint revision must be an object"));
    checkIdentity(r, n, downloadId, workspace);
    // Successive revisions carry the same frozen bundle and sources (a later
    // rule insists): what was read and checked for the predecessor holds.
    const bool sameFrozen =
        previous && r["bundle"] == (*previous)["bundle"] && r["sources"] == (*previous)["sources"];
    const MediaSourceBundle bundle = frozenBundle(r["bundle"]);
    checkIndependent(r, previous, bundle);
    // The comparison above stands in for the check only because the predecessor went through it or
    // was itself compared with one that did.
    if (!sameFrozen)
        checkSources(r, bundle);
    checkEdits(r, bundle);
    checkOutcome(r, bundle);
    checkFlagsAndScratch(r);
    checkDelivery(r);
    // A history has to begin with acquired sources and nothing edited or discarded. There is no
    // step to judge for it, so the transition rules are skipped.
    if (!previous) {
        if (stage(r) != kSourceReady || JsonLenient::member(r, "editedBundle") ||
            !listOrEmpty(r, "supersededEdits").empty())
            fail("Missing source-ready state");
        return;
    }
    // Runs last because it indexes outputs, names and edited sources, whose presence and type the
    // checks above have settled.
    checkAgainst(r, *previous);
}

} // namespace korvel::CheckpointRevisionRules
