#pragma once

#include <string>

namespace gameserver {

// The base path of the static configuration host on this server: the game's configuration base URL
// is the server's base URL followed by it.
extern const char kStaticBasePath[];

// The server's own configuration documents, as plain JSON text.
const std::string& PreLoginDocument();
// The pre-login document with another "notifications" object (JSON text) in place of the bundled one,
// and another events document.
std::string PreLoginDocumentWith(const std::string& notifications);
std::string PreLoginDocumentWith(const std::string& notifications, const std::string& events);
// The pre-login document as served at that time: its event ends two weeks later.
std::string PreLoginDocumentAt(const std::string& document, long long now);
// The bundled events document: event 1, three challenges of three drawings, an icon.
const std::string& DefaultEventsDocument();
// The events document of no event (make run EVENT=off).
inline constexpr const char kNoEventsDocument[] = "{\"ID\": 0}";
inline constexpr const char kEventIconName[] = "spring_sketch.png";
inline constexpr long long kEventDays = 14;
// The bundled "notifications" object: every reminder template, a rewarded daily note.
const std::string& DefaultNotificationsDocument();
// The bundled "notifications" object with the ad keys of local play: a launch ad from the first login
// and then every 300 s, a video between every second turn, the free-bomb video after 20 s without a
// guess, 5 coins or 1 bomb a rewarded video.
const std::string& DemoAdsNotificationsDocument();
// The pre-login document with "@NOTIFICATIONS@" and "@EVENTS@" where those objects go.
const std::string& PreLoginTemplate();
// The post-login document: the catalogue's "products" section, with a sale of the given kind
// ("getmore", "discount") when one is named, and the timed-mode configuration.
std::string PostLoginDocument(const std::string& products, const std::string& sale);

}  // namespace gameserver
