/*
 * Serves named files from memory and shapes each reply by the file's settings: a redirect, a body
 * without a content type, a body with its length, or a chunked one. Put, Remove and Get share one
 * mutex, so files can change while requests are served.
 */
#include "GameServer.h"
#include "StaticHost.h"

namespace gameserver {

void StaticHost::Put(const std::string& name, StaticFile file) {
    std::lock_guard<std::mutex> lock(_mutex);
    _files[name] = std::move(file);
}

void StaticHost::Remove(const std::string& name) {
    std::lock_guard<std::mutex> lock(_mutex);
    _files.erase(name);
}

std::optional<StaticFile> StaticHost::Get(const std::string& name) {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _files.find(name);
    if (found == _files.end()) return std::nullopt;
    // A copy, so a reply being built is not touched by a later Put or Remove.
    return found->second;
}

void AddStaticCalls(GameServer& server, StaticHost& host) {
    // The name is everything after "/static/", further slashes included: "/static/a/b.json" looks
    // up "a/b.json".
    server.AddRoute(R"(/static/(.+))", [&host](const httplib::Request& request, httplib::Response& response) {
        const std::optional<StaticFile> file = host.Get(request.matches[1]);
        if (!file) {
            response.status = 404;
            response.set_content("not found", "text/plain");
            return;
        }
        // Set before the branches below, so redirects carry the extra headers too.
        for (const auto& [name, value] : file->headers) response.set_header(name.c_str(), value);
        if (file->redirectTo) {
            response.status = 302;
            if (!file->redirectTo->empty()) response.set_header("Location", *file->redirectTo);
            // An empty content type sends the redirect with its length alone.
            if (file->contentType.empty()) {
                response.set_header("Content-Length", "0");
            } else {
                response.set_content("", "text/plain");
            }
            return;
        }
        if (file->contentType.empty()) {
            // The server library names a type for any body it sends, so a header request gets the
            // length alone.
            response.set_header("Content-Length", std::to_string(file->body.size()));
            // A HEAD reply states the length of the body but must not carry it.
            if (request.method != "HEAD") response.body = file->body;
            return;
        }
        if (!file->withoutLength) {
            response.set_content(file->body, file->contentType.c_str());
            return;
        }
        // The provider runs after this handler has returned and the file copy is gone, so it
        // captures its own copy of the body.
        const std::string body = file->body;
        response.set_chunked_content_provider(file->contentType.c_str(),
                                              [body](size_t offset, httplib::DataSink& sink) {
                                                  // The first round, at offset 0, offers the whole
                                                  // body; once the offset reaches the size, done()
                                                  // ends the chunks. An empty body goes straight to
                                                  // done().
                                                  if (offset < body.size()) {
                                                      sink.write(body.data() + offset, body.size() - offset);
                                                  } else {
                                                      sink.done();
                                                  }
                                                  return true;
                                              });
    });
}

}  // namespace gameserver
