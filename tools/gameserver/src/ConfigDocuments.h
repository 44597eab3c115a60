#pragma once

#include <string>

namespace gameserver {

// The base path of the static configuration host on this server: the game's configuration base URL
// is the server's base URL followed by it.
extern const char kStaticBasePath[];

// The server's own configuration documents, as plain JSON text.
const std::string& PreLoginDocument();
// The pre-login document with another "notifications" object (JSON text) in place of the bundled one.
std::string PreLoginDocumentWith(const std::string& notifications);
// The bundled "notifications" object: every reminder template, a rewarded daily note.
const std::string& DefaultNotificationsDocument();
// The pre-login document with "@NOTIFICATIONS@" where the notifications object goes.
const std::string& PreLoginTemplate();
// The post-login document: the catalogue's "products" section, with a sale of the given kind
// ("getmore", "discount") when one is named, and the timed-mode configuration.
std::string PostLoginDocument(const std::string& products, const std::string& sale);

}  // namespace gameserver
