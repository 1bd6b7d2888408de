#pragma once

#include "support/local_http_server.h"

#include <httplib.h>

#include <algorithm>
#include <memory>
#include <string>

namespace korvel::bench {

// Serves `size` bytes at `path` from one repeated 1 MiB block, so a large
// download costs no memory and no disk on the server's side.
inline void serveRepeatedBlock(test::LocalHttpServer& server, const std::string& path, size_t size,
                               const char* contentType = "application/octet-stream")
{
    const auto block = std::make_shared<std::string>(1 << 20, 'k');
    server.server().Get(path, [block, size, contentType](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(size, contentType,
                                 [block](size_t offset, size_t length, httplib::DataSink& sink) {
                                     const size_t at = offset % block->size();
                                     return sink.write(block->data() + at, std::min(length, block->size() - at));
                                 });
    });
}

} // namespace korvel::bench
