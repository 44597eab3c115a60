#pragma once

#include <string>

namespace gameserver {

// The base path of the static configuration host on this server: the game's configuration base URL
// is the server's base URL followed by it.
extern const char kStaticBasePath[];

// The server's own configuration documents, as plain JSON text.
const std::string& PreLoginDocument();
// The post-login document: the catalogue's "products" section, with a sale of the given kind
// ("getmore", "discount") when one is named, and the timed-mode configuration.
std::string PostLoginDocument(const std::string& products, const std::string& sale);

}  // namespace gameserver
