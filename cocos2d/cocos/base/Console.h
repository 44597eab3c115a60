#pragma once

#include <sys/select.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Ref.h"

NS_CC_BEGIN

class Node;

// The remote debug console the director owns: a table of named text commands, each answering on a
// client socket, and a queue of log lines for clients. Nothing starts it: it opens no listening
// socket and accepts no clients, because whoever reached the port would control the game without a
// password (upload writes into the writable folder, touch injects taps, director end quits). The
// handlers are written to run on a thread of their own; work that changes engine state is posted
// to the main thread through the scheduler.
class Console : public Ref {
public:
    struct Command {
        using Callback = std::function<void(int fd, const std::string& args)>;

        Command() = default;
        Command(const std::string& name, const std::string& help);
        Command(const std::string& name, const std::string& help, const Callback& callback);

        // Stores a copy under its name, replacing a sub-command of the same name.
        void addSubCommand(const Command& subCommand);
        const Command* getSubCommand(const std::string& subCommandName) const;

        std::string name;
        // A command with an empty help line is not listed by "help".
        std::string help;
        // Empty for a command that only groups sub-commands.
        Callback callback;
        std::map<std::string, Command> subCommands;
    };

    class Utility {
    public:
        // "> "
        static const std::string prompt;

        // Sends in pieces of at most 512 bytes; refuses a buffer that is exactly the prompt.
        static ssize_t sendToConsole(int fd, const void* buffer, size_t length, int flags = 0);
        // printf-style; output longer than the 16386-byte buffer is cut.
        static ssize_t mydprintf(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));
        static void sendPrompt(int fd);
        static std::vector<std::string>& split(const std::string& text, char delimiter,
                                               std::vector<std::string>& pieces);
        static std::vector<std::string> split(const std::string& text, char delimiter);
        // The whole token reads as one finite float, with no leading white space and nothing after.
        static bool isFloat(const std::string& token);
    };

    Console();
    ~Console() override;

    void addCommand(const Command& command);
    void addSubCommand(const std::string& commandName, const Command& subCommand);
    void addSubCommand(Command& command, const Command& subCommand);
    const Command* getCommand(const std::string& commandName) const;

    // Queues a copy of the line for connected clients when forwarding is on; otherwise drops it.
    void log(const char* line);

    // Reads up to maxLength bytes, stopping after a line feed (stored, not counted). 0 at the end of
    // the stream, -1 on an error; *more tells that maxLength bytes came without a line feed.
    static ssize_t readBytes(int fd, char* buffer, size_t maxLength, bool* more);
    static void sendHelp(int fd, const std::map<std::string, Command>& commands, const char* title);

protected:
    void createCommandAllocator();
    void createCommandConfig();
    void createCommandDebugMsg();
    void createCommandDirector();
    void createCommandExit();
    void createCommandFileUtils();
    void createCommandFps();
    void createCommandHelp();
    void createCommandProjection();
    void createCommandResolution();
    void createCommandSceneGraph();
    void createCommandTexture();
    void createCommandTouch();
    void createCommandUpload();
    void createCommandVersion();

    void commandExit(int fd);
    void commandResolution(int fd, const std::string& args);
    void commandTouchTap(int fd, const std::string& args);
    void commandTouchSwipe(int fd, const std::string& args);
    void commandUpload(int fd);
    void commandDebugMsgSubCommandOnOff(const std::string& args);

    static void printResolution(int fd);
    static void printFileUtils(int fd);
    static void printSceneGraphBoot(int fd);
    static int printSceneGraph(int fd, Node* node, int level);

    int _listenfd = -1;
    int _maxfd = -1;
    std::vector<int> _fds;
    std::thread _thread;
    fd_set _read_set;
    bool _running = false;
    bool _endThread = false;
    std::map<std::string, Command> _commands;
    bool _sendDebugStrings = false;
    std::mutex _DebugStringsMutex;
    std::vector<std::string> _DebugStrings;
    intptr_t _touchId = 0;
    std::string _bindAddress;
    // Taken from the file utilities at the first upload and kept.
    std::string _writablePath;
};

NS_CC_END
