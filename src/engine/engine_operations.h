#pragma once

#include "engine/wire/byte_reader.h"
#include "engine/wire/byte_writer.h"

#include <cstdint>

namespace korvel::engine {

// Decodes the arguments of `operation`, runs it and appends its result.
// Throws EngineError for a failure the caller is told about, WireError for
// arguments that do not decode.
void runOperation(int32_t operation, wire::ByteReader& args, wire::ByteWriter& result);

// Operations cheap enough to answer on the calling thread; the rest run on
// threads of their own.
bool answersInline(int32_t operation);

// Operations that declare no error; a failure of theirs is a panic.
bool declaresNoError(int32_t operation);

} // namespace korvel::engine
