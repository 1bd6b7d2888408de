#pragma once

#include "engine/wire/byte_reader.h"
#include "engine/wire/byte_writer.h"

#include <cstdint>
#include <functional>

namespace korvel::engine {

// Decodes the arguments of `operation`, runs it and appends its result.
// Throws EngineError for a failure the caller is told about, WireError for
// arguments that do not decode.
void runOperation(int32_t operation, wire::ByteReader& args, wire::ByteWriter& result);

// Operations cheap enough to answer on the calling thread; the rest run on
// threads of their own.
bool answersInline(int32_t operation);

// Operations answered when what they wait for happens (a contained tree's
// end, a transfer's stop), from the thread that sees it: no thread is held
// while they wait.
bool answersOnEvent(int32_t operation);

// Hands `answer` the writer of the result, once: at once when the event has
// already happened, later from the thread that sees it otherwise. Throws
// like runOperation, before it registers anything.
using EventAnswer = std::function<void(const std::function<void(wire::ByteWriter&)>& writeResult)>;
void runOnEvent(int32_t operation, wire::ByteReader& args, EventAnswer answer);

// Operations that declare no error; a failure of theirs is a panic.
bool declaresNoError(int32_t operation);

} // namespace korvel::engine
