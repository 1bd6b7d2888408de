#pragma once

#include "core/utils/json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace korvel {

enum class OutputFormat { mp4, mkv, webm, avi, mov, ts, flv, mp3, aac, flac, wav, ogg, opus, m4a, wma, gif, webp };
enum class OutputFormatCategory { video, audio, animatedImage };

QString toString(OutputFormat format);
// The format of that name; mp4 for any other text.
OutputFormat outputFormatFromString(const QString& name);
// The format whose extension is the text, lower-cased and without dots.
std::optional<OutputFormat> outputFormatFromExtension(const QString& extension);
QString outputFormatExtension(OutputFormat format);
OutputFormatCategory outputFormatCategory(OutputFormat format);

// A stored configuration that cannot be read.
class ConversionConfigTypeError final : public std::runtime_error {
public:
    explicit ConversionConfigTypeError(const QString& key);
};

struct TrimRange {
    qint64 startMs = 0;
    qint64 endMs = 0;
};

// What one conversion job produces. The stored JSON object is the value
// itself: keys this build does not read travel with it unchanged, so a job
// written by a richer studio keeps all of its options.
class ConversionConfig final {
public:
    explicit ConversionConfig(OutputFormat format = OutputFormat::mp4);

    // Throws ConversionConfigTypeError when a value has the wrong JSON type.
    static ConversionConfig fromJson(const Json& object);
    static ConversionConfig fromJsonString(const QString& text);
    const Json& toJson() const { return m_json; }
    QString toJsonString() const;

    // Sets one field by its JSON key; null removes it.
    ConversionConfig with(const char* key, Json value) const;

    OutputFormat outputFormat() const;
    bool flag(const char* key) const;
    std::optional<qint64> integer(const char* key) const;
    std::optional<double> real(const char* key) const;
    std::optional<QString> text(const char* key) const;
    bool isSet(const char* key) const;

    std::optional<TrimRange> trim() const;
    QStringList concatFiles() const;
    bool isSplit() const { return integer("splitInterval").has_value(); }
    bool isAudioOnly() const;

    bool operator==(const ConversionConfig& other) const { return toJsonString() == other.toJsonString(); }

private:
    Json m_json;
};

} // namespace korvel
