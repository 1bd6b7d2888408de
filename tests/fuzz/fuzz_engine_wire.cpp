// An engine reply as the bridge decodes it: the status byte, then the
// payload of the operation. The first input byte picks the decoder (the
// operation) and whether that operation declares an error reply.
#include "bridge/engine_codec.h"
#include "bridge/engine_exceptions.h"
#include "engine/wire/wire_error.h"
#include "fuzz/fuzz_support.h"

#include <array>
#include <functional>

using namespace korvel;
using namespace korvel::bridge;

namespace {

// Drops the decoded value, so decoders with different return types fit one std::function
// signature.
template <class Decode> std::function<void(wire::ByteReader&)> decoder(Decode decode) {
    return [decode](wire::ByteReader& r) { (void)decode(r); };
}

// The position in this table is what an input's first byte selects, so reordering or resizing it
// makes existing inputs run a different decoder.
const std::array<std::function<void(wire::ByteReader&)>, 16>& decoders() {
    static const std::array<std::function<void(wire::ByteReader&)>, 16> all{
        decoder(codec::readText),         decoder(codec::readOptionalText),
        decoder(codec::readPoll),         decoder(codec::readDownloadProgress),
        decoder(codec::readJob),          decoder(codec::readSnapshot),
        decoder(codec::readCommand),      decoder(codec::readCreateJob),
        decoder(codec::readVideoInfo),    decoder(codec::readOptionalProgress),
        decoder(codec::readPlaylist),     decoder(codec::readChannel),
        decoder(codec::readChannelInfo),  decoder(codec::readSearchResults),
        decoder(codec::readAuthenticode), [](wire::ByteReader& r) { (void)r.boolean(); },
    };
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The index takes the byte modulo 16 and the flag takes its top bit. 0x83 is 131, and 131 % 16
    // is 3, so it picks readDownloadProgress with an error reply declared; 0x03 picks the same
    // decoder without one.
    const auto& decode = decoders()[data[0] % decoders().size()];
    const bool declaresError = (data[0] & 0x80) != 0;
    // A view into the input, not a copy; a one-byte input gives an empty reply.
    const QByteArray reply = fuzz::bytesOf(data + 1, size - 1);
    wire::ByteReader reader(reinterpret_cast<const uint8_t*>(reply.constData()), size_t(reply.size()));
    // Only these two error types count as a refused reply; anything else escapes and fails the
    // run.
    try {
        codec::openReply(reply, reader, declaresError);
        decode(reader);
    } catch (const wire::WireError&) {
    } catch (const BridgeError&) {
    }
    return 0;
}
