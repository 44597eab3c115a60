#pragma once

#include <string>

namespace gameserver {

// The base path of the static configuration host on this server: the game's configuration base URL
// is the server's base URL followed by it.
extern const char kStaticBasePath[];

// The server's own configuration documents, as plain JSON text.
const std::string& PreLoginDocument();
const std::string& PostLoginDocument();

}  // namespace gameserver
