// The game server for local play: serves both services on one address until interrupted.
//   gameserver [--host 127.0.0.1] [--port 8080] [--db gameserver.db3]
// CC_SERVER_SECRET replaces the signing secret; the game then needs the same value.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ExperimentService.h"
#include "GameServer.h"

namespace {

gameserver::GameServer* sServer = nullptr;

void StopOnSignal(int) {
    if (sServer != nullptr) sServer->Stop();
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    int port = 8080;
    gameserver::Options options;
    options.databasePath = "gameserver.db3";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--host") == 0) {
            host = argv[i + 1];
        } else if (std::strcmp(argv[i], "--port") == 0) {
            port = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--db") == 0) {
            options.databasePath = argv[i + 1];
        } else {
            std::fprintf(stderr, "usage: %s [--host ADDRESS] [--port N] [--db FILE]\n", argv[0]);
            return 2;
        }
    }
    if (const char* secret = std::getenv("CC_SERVER_SECRET"); secret != nullptr && secret[0] != '\0') {
        options.secret = secret;
    }
    gameserver::GameServer server(options);
    gameserver::ExperimentService experiments;
    gameserver::AddExperimentCalls(server, experiments);
    sServer = &server;
    std::signal(SIGINT, StopOnSignal);
    std::signal(SIGTERM, StopOnSignal);
    std::printf("gameserver: serving http://%s:%d/ from %s\n", host.c_str(), port,
                options.databasePath.c_str());
    std::fflush(stdout);
    if (!server.Listen(host, port)) {
        std::fprintf(stderr, "gameserver: cannot listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    return 0;
}
