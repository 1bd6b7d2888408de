/*
 * Keeps ffmpeg filter graphs off the command line when they are too long for it, by moving each
 * into a numbered text file. One shared test decides both whether a list needs this and which
 * arguments are swapped.
 */
#include "features/conversion/data/long_filter_graphs.h"

#include "core/utils/files/durable_file.h"

#include <QDir>

namespace korvel {

namespace {
const QString kGraphFlag = QStringLiteral("-filter_complex");

// Measured in UTF-8 bytes, not characters; exactly 65536 bytes still stays inline.
bool tooLongAt(const QStringList& args, qsizetype i) {
    return i > 0 && args[i - 1] == kGraphFlag && args[i].toUtf8().size() > LongFilterGraphs::kLongestInlineBytes;
}
} // namespace

bool LongFilterGraphs::anyTooLong(const QStringList& args) {
    for (qsizetype i = 1; i < args.size(); ++i)
        if (tooLongAt(args, i))
            return true;
    return false;
}

QStringList LongFilterGraphs::spilled(const QStringList& args, const QString& folder) {
    QStringList out = args;
    int written = 0;
    for (qsizetype i = 1; i < out.size(); ++i) {
        if (!tooLongAt(args, i))
            continue;
        // The counter moves only for spilled graphs, so names run graph_0.txt, graph_1.txt without
        // gaps.
        const QString file = QDir(folder).filePath(QStringLiteral("graph_%1.txt").arg(written++));
        writeFileDurably(file, args[i].toUtf8());
        out[i - 1] = QStringLiteral("-filter_complex_script");
        out[i] = file;
    }
    return out;
}

} // namespace korvel
