#pragma once

#include <map>
#include <mutex>
#include <string>

#include "Call.h"
#include "Reply.h"

namespace gameserver {

class GameServer;

// The tracking web API's experiments method: one GET whose "payload" holds the request as JSON and
// whose "version" is "1.2". It answers every experiment asked for with a variant, 0 unless a test set
// another.
class ExperimentService {
public:
    // The "variant" member sent for the name, as JSON text ("3", "\"3\"", "true"); empty text leaves
    // the name out of the reply.
    void SetVariant(const std::string& name, const std::string& json);
    // The variant served for the name as a number: 0 unless one was set ("3" and "\"3\"" alike), -1 for
    // a variant that is no number.
    long long VariantNumber(const std::string& name);
    // The only token the service accepts; when empty, any token that is not empty.
    void SetToken(const std::string& token);
    Reply Answer(const Call& call);

private:
    std::mutex _mutex;
    std::map<std::string, std::string> _variants;
    std::string _token;
};

// The path of the web API's root, relative to the server's base URL.
extern const char kExperimentsPath[];

// Serves the service at kExperimentsPath; it must outlive the server.
void AddExperimentCalls(GameServer& server, ExperimentService& service);

}  // namespace gameserver
