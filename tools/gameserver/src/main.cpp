// The game server for local play: serves both services on one address until interrupted.
//   gameserver [--host 127.0.0.1] [--port 8080] [--db gameserver.db3] [--challenge DIR]
//              [--notifications FILE] [--event FILE|off] [--social-graph FILE] [--experiment name=variant]...
// --event serves the events document of FILE in place of the bundled one; "off" serves no event.
// --social-graph serves the test users of FILE as the loopback social network under "graph/".
// --challenge offers the weekly challenge of DIR/challenge.json (drawings with their track files).
// With --port 0 the system picks a free port; the line "gameserver: listening on port N" names it.
// CC_SERVER_SECRET replaces the signing secret; the game then needs the same value. CC_SERVER_SALE
// ("getmore" or "discount") puts a sale into the post-login document.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "ConfigDocuments.h"
#include "ExperimentService.h"
#include "GameServer.h"
#include "TrackingService.h"

namespace {

volatile std::sig_atomic_t sStopRequested = 0;

// Only a flag: the main thread stops the server, as nothing else is safe inside a signal handler.
void StopOnSignal(int) {
    sStopRequested = 1;
}

// Printed, with a non-zero exit, before anything opens a database or a port.
int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--host ADDRESS] [--port N] [--db FILE] [--challenge DIR] "
                 "[--notifications FILE] [--event FILE|off] [--social-graph FILE] "
                 "[--experiment NAME=VARIANT]...\n",
                 program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    int port = 8080;
    gameserver::Options options;
    options.databasePath = "gameserver.db3";
    gameserver::ExperimentService experiments;
    // Every option takes a value: a lone one (--help among them) is a mistake, not a request to serve.
    if (argc % 2 == 0) return Usage(argv[0]);
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--host") == 0) {
            host = argv[i + 1];
        } else if (std::strcmp(argv[i], "--port") == 0) {
            port = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--db") == 0) {
            options.databasePath = argv[i + 1];
        } else if (std::strcmp(argv[i], "--experiment") == 0 && std::strchr(argv[i + 1], '=') != nullptr) {
            const std::string setting = argv[i + 1];
            const size_t equals = setting.find('=');
            experiments.SetVariant(setting.substr(0, equals), setting.substr(equals + 1));
        } else if (std::strcmp(argv[i], "--challenge") == 0) {
            std::string error;
            options.challenge = gameserver::Challenge::Load(argv[i + 1], error);
            if (!options.challenge) {
                std::fprintf(stderr, "gameserver: no weekly challenge from %s: %s\n", argv[i + 1],
                             error.c_str());
                return 2;
            }
        } else if (std::strcmp(argv[i], "--social-graph") == 0) {
            std::ifstream file(argv[i + 1]);
            std::stringstream text;
            text << file.rdbuf();
            if (!file) {
                std::fprintf(stderr, "cannot read %s\n", argv[i + 1]);
                return 2;
            }
            options.socialGraph = text.str();
        } else if (std::strcmp(argv[i], "--event") == 0) {
            if (std::strcmp(argv[i + 1], "off") == 0) {
                options.eventsJson = gameserver::kNoEventsDocument;
                continue;
            }
            std::ifstream file(argv[i + 1]);
            std::stringstream text;
            text << file.rdbuf();
            if (!file) {
                std::fprintf(stderr, "cannot read %s\n", argv[i + 1]);
                return 2;
            }
            options.eventsJson = text.str();
        } else if (std::strcmp(argv[i], "--notifications") == 0) {
            std::ifstream file(argv[i + 1]);
            std::stringstream text;
            text << file.rdbuf();
            if (!file) {
                std::fprintf(stderr, "cannot read %s\n", argv[i + 1]);
                return 2;
            }
            options.notificationsJson = text.str();
        } else {
            return Usage(argv[0]);
        }
    }
    // Local play shows where ads go: the bundled reminders with the demo ad keys.
    if (options.notificationsJson.empty())
        options.notificationsJson = gameserver::DemoAdsNotificationsDocument();
    if (const char* sale = std::getenv("CC_SERVER_SALE"); sale != nullptr) options.sale = sale;
    if (const char* secret = std::getenv("CC_SERVER_SECRET"); secret != nullptr && secret[0] != '\0') {
        options.secret = secret;
    }
    options.defaultNewsTray = true;
    gameserver::GameServer server(options);
    if (!server.SocialGraphLoaded()) {
        std::fprintf(stderr, "gameserver: the social graph file is not a graph document\n");
        return 2;
    }
    gameserver::TrackingService tracking(experiments, options.trackingTokenSeconds);
    gameserver::AddTrackingCalls(server, tracking);
    std::signal(SIGINT, StopOnSignal);
    std::signal(SIGTERM, StopOnSignal);
    const int bound = server.Start(host, port);
    if (bound < 0) {
        std::fprintf(stderr, "gameserver: cannot listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    std::printf("gameserver: serving http://%s:%d/ from %s\n", host.c_str(), bound,
                options.databasePath.c_str());
    std::printf("gameserver: listening on port %d\n", bound);
    std::fflush(stdout);
    while (sStopRequested == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.Stop();
    return 0;
}
