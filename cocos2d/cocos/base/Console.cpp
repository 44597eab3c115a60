/*
 * Keeps a table of named text commands, filled by the constructor, whose callbacks write their
 * replies to a client socket. A callback receives the socket and the argument text; for a
 * sub-command that text begins with the sub-command's own name. Where a callback posts work to the
 * scheduler, the callback returns before the work runs, so the posted functions capture plain
 * values and a reply made there sends its own prompt. Upload differs from the rest: it reads its
 * file name and data straight from the socket. Log lines take a separate path into a queue guarded
 * by a mutex.
 */
#include "base/Console.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <sstream>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Base64.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "base/Utils.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/TextureCache.h"

NS_CC_BEGIN

namespace {

constexpr size_t kSendChunk = 512;
constexpr size_t kPrintfBufferSize = 16386;
// Bounds the passes of the loop that reads an upload's file name, so a client that never sends a
// space cannot make the name grow without end.
constexpr int kFileNameLimit = 511;
// A swipe posts one move per pixel; no screen is wider than this, and a far-off end point (a huge
// but finite number) must not post moves without end.
constexpr int kMaxSwipeMoves = 4096;

const char kResolutionUsage[] =
    "Change or print the window resolution. Args: [-h | help | width height resolution_policy | ]\n";

// Returns before the function has run. Whatever the function captures must be a copy or outlive
// the call; a captured reference to a handler's argument string would dangle.
void postToMainThread(const std::function<void()>& function) {
    Director::getInstance()->getScheduler()->performFunctionInCocosThread(function);
}

// Slash and backslash are in the set, so an accepted name holds no path separator. strchr also
// matches the terminating zero of the list, which is why a zero byte needs its own test.
bool isForbiddenFileNameByte(char c) {
    return std::strchr(":/\\?%*<>\"|\r\n\t", c) != nullptr && c != '\0';
}

// The whole token as one finite float. Infinity and not-a-number would make a swipe's walk toward its
// end point meaningless.
bool readFloat(const std::string& token, float* value) {
    // noskipws refuses leading white space, and eof() shows that the number used up the token:
    // "12" passes, while "12x" and "12 " leave a character behind and fail. An empty token fails
    // to parse, and so does "1e50", which is too large for a float.
    std::istringstream stream(token);
    stream >> std::noskipws >> *value;
    return stream.eof() && !stream.fail() && std::isfinite(*value);
}

// The numbers after the sub-command's name, or false when one of them is not a finite float.
bool readCoordinates(const std::vector<std::string>& pieces, std::vector<float>* numbers) {
    // Starts at 1 because piece 0 is the sub-command's name: "tap 10 20" yields 10 and 20. Values
    // are appended, so the caller passes an empty vector, and after a false return it may hold the
    // numbers read before the bad one.
    for (size_t i = 1; i < pieces.size(); ++i) {
        float value = 0.0f;
        if (!readFloat(pieces[i], &value)) return false;
        numbers->push_back(value);
    }
    return true;
}

enum class TouchPhase { Begin, Move, End };

// The touch is simulated on the GL view on the main thread; the function carries its own copies.
// A point that is not finite is never sent.
void postTouch(TouchPhase phase, intptr_t id, double pointX, double pointY) {
    float x = static_cast<float>(pointX);
    float y = static_cast<float>(pointY);
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // mutable makes the captured copies non-const, so their addresses can be passed as one-element
    // arrays. The view is looked up when the function runs, not when it is posted, because it may
    // have gone in between.
    postToMainThread([phase, id, x, y]() mutable {
        GLView* view = Director::getInstance()->getOpenGLView();
        if (!view) return;
        if (phase == TouchPhase::Begin) view->handleTouchesBegin(1, &id, &x, &y);
        if (phase == TouchPhase::Move) view->handleTouchesMove(1, &id, &x, &y);
        if (phase == TouchPhase::End) view->handleTouchesEnd(1, &id, &x, &y);
    });
}

// One step of the moving point toward the end: +step when start < end, -step when start > end.
double stepToward(double from, double to, double step) {
    // Callers pass the fixed start point, not the moving one, so the direction stays the same for
    // the whole swipe even if rounding carries the moving point past the end.
    if (from < to) return step;
    if (from > to) return -step;
    return 0.0;
}

// Exactly three integers, a positive size and a known policy.
bool parseResolution(const std::string& args, int* width, int* height, int* policy) {
    std::istringstream stream(args);
    if (!(stream >> *width >> *height >> *policy)) return false;
    // Trailing white space is skipped before the end test, so "960 640 1 " is accepted and "960
    // 640 1 x" is not. Just eof() is checked here, since skipping on a stream already at its end
    // may set the fail flag.
    stream >> std::ws;
    if (!stream.eof()) return false;
    // The policy test treats the enumerators from EXACT_FIT to FIXED_WIDTH as one unbroken range;
    // the cast to ResolutionPolicy in commandResolution depends on it.
    return *width > 0 && *height > 0 && *policy >= static_cast<int>(ResolutionPolicy::EXACT_FIT) &&
           *policy <= static_cast<int>(ResolutionPolicy::FIXED_WIDTH);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Command

Console::Command::Command(const std::string& name, const std::string& help) : name(name), help(help) {}

Console::Command::Command(const std::string& name, const std::string& help, const Callback& callback)
    : name(name), help(help), callback(callback) {}

void Console::Command::addSubCommand(const Command& subCommand) {
    subCommands[subCommand.name] = subCommand;
}

// The pointer refers into this command's own map. It stays valid until the entry or the command is
// destroyed, and replacing the sub-command changes what it points at.
const Console::Command* Console::Command::getSubCommand(const std::string& subCommandName) const {
    auto it = subCommands.find(subCommandName);
    return it == subCommands.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------
// Utility

const std::string Console::Utility::prompt = "> ";

ssize_t Console::Utility::sendToConsole(int fd, const void* buffer, size_t length, int flags) {
    // The length is compared first, so memcmp reads just the two bytes the buffer is known to
    // have. A longer text that merely begins with the prompt is sent as usual.
    if (length == prompt.size() && std::memcmp(buffer, prompt.data(), length) == 0) {
        fprintf(stderr, "bad parameter error: a buffer is the prompt string.\n");
        return 0;
    }
    const char* bytes = static_cast<const char*>(buffer);
    ssize_t total = 0;
    // A 1200-byte reply goes out as 512, 512 and 176 bytes. An empty buffer skips the loop and
    // returns 0 without calling send.
    for (size_t offset = 0; offset < length; offset += kSendChunk) {
        ssize_t sent = send(fd, bytes + offset, std::min(kSendChunk, length - offset), flags);
        // An error after some pieces went out reports the bytes sent so far; the negative result
        // is returned when nothing was sent before it.
        if (sent < 0) return total > 0 ? total : sent;
        total += sent;
    }
    return total;
}

ssize_t Console::Utility::mydprintf(int fd, const char* format, ...) {
    std::unique_ptr<char[]> buffer(new char[kPrintfBufferSize]);
    va_list args;
    va_start(args, format);
    int written = vsnprintf(buffer.get(), kPrintfBufferSize, format, args);
    va_end(args);
    if (written < 0) return 0;
    // vsnprintf returns the length the full text would have had, which can exceed the buffer. The
    // clamp to 16385 stops the send from reading past the end and leaves out the terminating zero.
    return sendToConsole(fd, buffer.get(), std::min<size_t>(written, kPrintfBufferSize - 1));
}

void Console::Utility::sendPrompt(int fd) {
    // Sent directly: sendToConsole refuses a reply that is only the prompt.
    send(fd, prompt.data(), prompt.size(), 0);
}

// Appends to pieces without clearing it. Two delimiters in a row give an empty piece, so "a  b"
// split at spaces gives "a", "" and "b"; a delimiter at the very end adds nothing, and an empty
// text gives no pieces.
std::vector<std::string>& Console::Utility::split(const std::string& text, char delimiter,
                                                  std::vector<std::string>& pieces) {
    std::stringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, delimiter)) pieces.push_back(piece);
    return pieces;
}

std::vector<std::string> Console::Utility::split(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    split(text, delimiter, pieces);
    return pieces;
}

bool Console::Utility::isFloat(const std::string& token) {
    float value = 0.0f;
    return readFloat(token, &value);
}

// ---------------------------------------------------------------------------------------------
// Console

Console::Console() {
    // fd_set is a plain struct whose contents are indeterminate until cleared, and commandExit may
    // clear a bit in it later.
    FD_ZERO(&_read_set);
    // The order of these calls does not matter: each adds a different name, and the map keeps the
    // table sorted for the help listing.
    createCommandAllocator();
    createCommandConfig();
    createCommandDebugMsg();
    createCommandDirector();
    createCommandExit();
    createCommandFileUtils();
    createCommandFps();
    createCommandHelp();
    createCommandProjection();
    createCommandResolution();
    createCommandSceneGraph();
    createCommandTexture();
    createCommandTouch();
    createCommandUpload();
    createCommandVersion();
}

Console::~Console() {
    if (!_running) return;
    // Set before the join, because join waits for the thread to finish. The join itself is needed
    // because destroying a std::thread that is still joinable terminates the process.
    _endThread = true;
    if (_thread.joinable()) _thread.join();
}

// Stores a copy and replaces a command of the same name. The create methods therefore attach their
// sub-commands first; one added to the local Command afterwards would not reach the table.
void Console::addCommand(const Command& command) {
    _commands[command.name] = command;
}

// An unknown command name is ignored without a report, so the parent has to be in the table
// already.
void Console::addSubCommand(const std::string& commandName, const Command& subCommand) {
    auto it = _commands.find(commandName);
    if (it != _commands.end()) it->second.addSubCommand(subCommand);
}

// Changes the caller's object, which may be a local Command not yet in the table; the overload
// taking a name changes the stored one.
void Console::addSubCommand(Command& command, const Command& subCommand) {
    command.addSubCommand(subCommand);
}

const Console::Command* Console::getCommand(const std::string& commandName) const {
    auto it = _commands.find(commandName);
    return it == _commands.end() ? nullptr : &it->second;
}

void Console::log(const char* line) {
    // Tested before the lock is taken, so a dropped line costs neither the mutex nor a string
    // copy. The line must not be null, as it is turned into a std::string below.
    if (!_sendDebugStrings) return;
    std::lock_guard<std::mutex> lock(_DebugStringsMutex);
    _DebugStrings.push_back(line);
}

ssize_t Console::readBytes(int fd, char* buffer, size_t maxLength, bool* more) {
    *more = false;
    size_t stored = 0;
    // Reading one byte at a time leaves whatever follows the line feed in the socket for the next
    // reader. "ab\n" returns 2 with three bytes stored. If the stream ends after two bytes the
    // result is 0, not 2, so a caller cannot tell how much of the buffer was filled.
    while (stored < maxLength) {
        char c = 0;
        ssize_t received = recv(fd, &c, 1, 0);
        // An interrupted read stores nothing, so it is tried again without using up a byte's room.
        if (received < 0 && errno == EINTR) continue;
        if (received < 0) return -1;
        if (received == 0) return 0;
        buffer[stored] = c;
        if (c == '\n') return static_cast<ssize_t>(stored);
        ++stored;
    }
    *more = true;
    return static_cast<ssize_t>(maxLength);
}

void Console::sendHelp(int fd, const std::map<std::string, Command>& commands, const char* title) {
    Utility::sendToConsole(fd, title, std::strlen(title));
    for (const auto& [name, command] : commands) {
        if (command.help.empty()) continue;
        Utility::mydprintf(fd, "\t%s", name.c_str());
        // Aligns the help texts, assuming tab stops of eight columns: "fps" gets three tabs, the
        // nine-letter "fileutils" gets two, and a name of 24 characters or more gets none.
        for (int tabs = 3 - static_cast<int>(name.length() / 8); tabs > 0; --tabs) Utility::mydprintf(fd, "\t");
        Utility::mydprintf(fd, "%s\n", command.help.c_str());
    }
}

// ---------------------------------------------------------------------------------------------
// The command table

void Console::createCommandAllocator() {
    addCommand({"allocator", "Display allocator diagnostics for all allocators. Args: [-h | help | ]",
                [](int fd, const std::string&) {
                    Utility::mydprintf(fd,
                                       "allocator diagnostics not available. CC_ENABLE_ALLOCATOR_DIAGNOSTICS "
                                       "must be set to 1 in ccConfig\n");
                }});
}

void Console::createCommandConfig() {
    addCommand({"config", "Print the Configuration object. Args: [-h | help | ]", [](int fd, const std::string&) {
                    postToMainThread([fd] {
                        // The text goes through "%s" so that a percent sign inside it is not taken
                        // for a format directive. The prompt follows in the same posted function,
                        // since one sent by the handler could arrive ahead of the reply.
                        Utility::mydprintf(fd, "%s", Configuration::getInstance()->getInfo().c_str());
                        Utility::sendPrompt(fd);
                    });
                }});
}

void Console::createCommandDebugMsg() {
    Command command("debugmsg",
                    "Whether or not to forward the debug messages on the console. Args: [-h | help | on | off | ]",
                    [this](int fd, const std::string&) {
                        Utility::mydprintf(fd, "Debug message is: %s\n", _sendDebugStrings ? "on" : "off");
                    });
    // One callback serves both names because the argument text carries the word itself. It
    // captures this, which is sound while the command stays in this console's own table.
    auto onOff = [this](int, const std::string& args) { commandDebugMsgSubCommandOnOff(args); };
    command.addSubCommand({"on", "enable debug logging", onOff});
    command.addSubCommand({"off", "disable debug logging", onOff});
    addCommand(command);
}

void Console::commandDebugMsgSubCommandOnOff(const std::string& args) {
    // An exact comparison: a text other than "on" turns forwarding off. Lines already queued stay
    // in the queue.
    _sendDebugStrings = args == "on";
}

void Console::createCommandDirector() {
    Command command("director", "director commands, type -h or [director help] to list supported directives");
    command.addSubCommand({"pause", "pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption",
                           [](int, const std::string&) { postToMainThread([] { Director::getInstance()->pause(); }); }});
    command.addSubCommand({"resume", "resume all scheduled timers",
                           [](int, const std::string&) { Director::getInstance()->resume(); }});
    command.addSubCommand({"stop", "Stops the animation. Nothing will be drawn.", [](int, const std::string&) {
                               postToMainThread([] { Director::getInstance()->stopAnimation(); });
                           }});
    command.addSubCommand({"start", "Restart the animation again, Call this function only if [director stop] was called earlier",
                           [](int, const std::string&) { Director::getInstance()->startAnimation(); }});
    command.addSubCommand({"end", "exit this app.", [](int, const std::string&) { Director::getInstance()->end(); }});
    addCommand(command);
}

void Console::createCommandExit() {
    addCommand({"exit", "Close connection to the console. Args: [-h | help | ]",
                [this](int fd, const std::string&) { commandExit(fd); }});
}

void Console::commandExit(int fd) {
    // FD_CLR indexes a fixed bit array, so a descriptor outside 0 to FD_SETSIZE - 1 would touch
    // memory beyond it.
    if (fd >= 0 && fd < FD_SETSIZE) FD_CLR(fd, &_read_set);
    _fds.erase(std::remove(_fds.begin(), _fds.end(), fd), _fds.end());
    // Closed last: once closed, the number can be handed out again for another file or socket, and
    // by then neither the set nor the list may still hold it.
    close(fd);
}

void Console::createCommandFileUtils() {
    Command command("fileutils", "Flush or print the FileUtils info. Args: [-h | help | flush | ]",
                    [](int fd, const std::string&) { postToMainThread([fd] { printFileUtils(fd); }); });
    command.addSubCommand({"flush", "Purges the file searching cache.",
                           [](int, const std::string&) { FileUtils::getInstance()->purgeCachedEntries(); }});
    addCommand(command);
}

// Posted to the main thread by the fileutils command, so it has to send the prompt itself at the
// end.
void Console::printFileUtils(int fd) {
    FileUtils* files = FileUtils::getInstance();
    Utility::mydprintf(fd, "\nSearch Paths:\n");
    for (const std::string& path : files->getSearchPaths()) Utility::mydprintf(fd, "%s\n", path.c_str());
    Utility::mydprintf(fd, "\nResolution Order:\n");
    for (const std::string& order : files->getSearchResolutionsOrder()) Utility::mydprintf(fd, "%s\n", order.c_str());
    Utility::mydprintf(fd, "\nWritable Path:\n");
    Utility::mydprintf(fd, "%s\n", files->getWritablePath().c_str());
    Utility::mydprintf(fd, "\nFull Path Cache:\n");
    for (const auto& [name, fullPath] : files->getFullPathCache())
        Utility::mydprintf(fd, "%s -> %s\n", name.c_str(), fullPath.c_str());
    Utility::sendPrompt(fd);
}

void Console::createCommandFps() {
    Command command("fps", "Turn on / off the FPS. Args: [-h | help | on | off | ]", [](int fd, const std::string&) {
        Utility::mydprintf(fd, "FPS is: %s\n", Director::getInstance()->isDisplayStats() ? "on" : "off");
    });
    auto onOff = [](int, const std::string& args) {
        // Worked out before posting, because args is a reference that may no longer be valid when
        // the function runs.
        const bool on = args == "on";
        postToMainThread([on] { Director::getInstance()->setDisplayStats(on); });
    };
    command.addSubCommand({"on", "Display the FPS on the bottom-left corner.", onOff});
    command.addSubCommand({"off", "Hide the FPS on the bottom-left corner.", onOff});
    addCommand(command);
}

void Console::createCommandHelp() {
    // The table is read through this when the command runs, so commands added after construction
    // are listed too. Sub-commands are not, as sendHelp walks one level.
    addCommand({"help", "Print this message. Args: [ ]",
                [this](int fd, const std::string&) { sendHelp(fd, _commands, "\nAvailable commands:\n"); }});
}

void Console::createCommandProjection() {
    Command command("projection", "Change or print the current projection. Args: [-h | help | 2d | 3d | ]",
                    [](int fd, const std::string&) {
                        const char* name = "unknown";
                        switch (Director::getInstance()->getProjection()) {
                            case Director::Projection::_2D: name = "2d"; break;
                            case Director::Projection::_3D: name = "3d"; break;
                            // A custom projection can be reported but not chosen here; the
                            // sub-commands offer just 2d and 3d.
                            case Director::Projection::CUSTOM: name = "custom"; break;
                        }
                        Utility::mydprintf(fd, "Current projection: %s\n", name);
                    });
    command.addSubCommand({"2d", "sets a 2D projection (orthogonal projection).", [](int, const std::string&) {
                               postToMainThread([] { Director::getInstance()->setProjection(Director::Projection::_2D); });
                           }});
    command.addSubCommand({"3d", "sets a 3D projection with a fovy=60, znear=0.5f and zfar=1500.",
                           [](int, const std::string&) {
                               postToMainThread([] { Director::getInstance()->setProjection(Director::Projection::_3D); });
                           }});
    addCommand(command);
}

void Console::createCommandResolution() {
    Command command("resolution", "Change or print the window resolution. Args: [-h | help | width height resolution_policy | ]",
                    [this](int fd, const std::string& args) { commandResolution(fd, args); });
    // Stored under the empty name, so getSubCommand with an empty string finds it and prints the
    // current values. Its empty help text keeps it out of a listing made by sendHelp.
    command.addSubCommand({"", "", [](int fd, const std::string&) { printResolution(fd); }});
    addCommand(command);
}

void Console::commandResolution(int fd, const std::string& args) {
    int width = 0;
    int height = 0;
    int policy = 0;
    // Values that were never read must not reach the GL view.
    if (!parseResolution(args, &width, &height, &policy)) {
        Utility::mydprintf(fd, "%s", kResolutionUsage);
        return;
    }
    postToMainThread([width, height, policy] {
        GLView* view = Director::getInstance()->getOpenGLView();
        if (view) view->setDesignResolutionSize(width, height, static_cast<ResolutionPolicy>(policy));
    });
}

// Answers directly on the calling thread, and gives no reply when there is no GL view. Pixels are
// points times the content scale factor, so 480 points at a factor of 2 print as 960. The casts
// match the %d directives and drop fractions.
void Console::printResolution(int fd) {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!view) return;
    const Size points = director->getWinSize();
    const float scale = director->getContentScaleFactor();
    const Size design = view->getDesignResolutionSize();
    const Rect visible = view->getVisibleRect();
    Utility::mydprintf(fd,
                       "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
                       "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                       static_cast<int>(points.width), static_cast<int>(points.height),
                       static_cast<int>(points.width * scale), static_cast<int>(points.height * scale),
                       static_cast<int>(design.width), static_cast<int>(design.height),
                       static_cast<int>(view->getResolutionPolicy()), static_cast<int>(visible.origin.x),
                       static_cast<int>(visible.origin.y), static_cast<int>(visible.size.width),
                       static_cast<int>(visible.size.height));
}

void Console::createCommandSceneGraph() {
    addCommand({"scenegraph", "Print the scene graph",
                [](int fd, const std::string&) { postToMainThread([fd] { printSceneGraphBoot(fd); }); }});
}

void Console::printSceneGraphBoot(int fd) {
    Utility::sendToConsole(fd, "\n", 1);
    Scene* scene = Director::getInstance()->getRunningScene();
    // Without a running scene the walk is skipped and the total is 0, so the client still gets an
    // answer and a prompt.
    const int total = scene ? printSceneGraph(fd, scene, 0) : 0;
    Utility::mydprintf(fd, "Total Nodes: %d\n", total);
    Utility::sendPrompt(fd);
}

// Walks depth first, printing a node before its children, with one dash per level. The result
// counts the node itself plus its descendants: a scene with two children, one of which has a
// child, returns 4. The recursion goes as deep as the tree.
int Console::printSceneGraph(int fd, Node* node, int level) {
    for (int i = 0; i < level; ++i) Utility::sendToConsole(fd, "-", 1);
    Utility::mydprintf(fd, " %s\n", node->getDescription().c_str());
    int total = 1;
    for (Node* child : node->getChildren()) total += printSceneGraph(fd, child, level + 1);
    return total;
}

void Console::createCommandTexture() {
    Command command("texture", "Flush or print the TextureCache info. Args: [-h | help | flush | ] ",
                    [](int fd, const std::string&) {
                        postToMainThread([fd] {
                            TextureCache* cache = Director::getInstance()->getTextureCache();
                            // The temporary string behind c_str() lives until the end of the full
                            // statement, so the pointer is still good while mydprintf formats it.
                            // Keeping the pointer in a variable first would leave it dangling.
                            Utility::mydprintf(fd, "%s", cache ? cache->getCachedTextureInfo().c_str() : "");
                            Utility::sendPrompt(fd);
                        });
                    });
    command.addSubCommand({"flush", "Purges the dictionary of loaded textures.", [](int, const std::string&) {
                               postToMainThread([] {
                                   TextureCache* cache = Director::getInstance()->getTextureCache();
                                   if (cache) cache->removeAllTextures();
                               });
                           }});
    addCommand(command);
}

void Console::createCommandTouch() {
    Command command("touch", "simulate touch event via console, type -h or [touch help] to list supported directives");
    command.addSubCommand({"tap", "touch tap x y: simulate touch tap at (x,y).",
                           [this](int fd, const std::string& args) { commandTouchTap(fd, args); }});
    command.addSubCommand({"swipe", "touch swipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).",
                           [this](int fd, const std::string& args) { commandTouchSwipe(fd, args); }});
    addCommand(command);
}

void Console::commandTouchTap(int fd, const std::string& args) {
    const std::vector<std::string> pieces = Utility::split(args, ' ');
    std::vector<float> numbers;
    // The count is tested first, so the two numbers exist once this check passes. Because split
    // keeps empty pieces, a doubled space as in "tap  10 20" gives four pieces and is refused.
    if (pieces.size() != 3 || !readCoordinates(pieces, &numbers)) {
        Utility::mydprintf(fd, "touch: invalid arguments.\n");
        return;
    }
    float x = numbers[0];
    float y = numbers[1];
    srand(static_cast<unsigned>(time(nullptr)));
    _touchId = rand();
    // The id is copied into the function, as _touchId may have changed by the time it runs. Begin
    // and end share that id and go out in one function, so no other posted work can fall between
    // them.
    postToMainThread([id = _touchId, x, y]() mutable {
        GLView* view = Director::getInstance()->getOpenGLView();
        if (!view) return;
        view->handleTouchesBegin(1, &id, &x, &y);
        view->handleTouchesEnd(1, &id, &x, &y);
    });
}

void Console::commandTouchSwipe(int fd, const std::string& args) {
    const std::vector<std::string> pieces = Utility::split(args, ' ');
    std::vector<float> numbers;
    if (pieces.size() != 5 || !readCoordinates(pieces, &numbers)) {
        Utility::mydprintf(fd, "touch: invalid arguments.\n");
        return;
    }
    // In double: the distance between two far-apart finite floats overflows a float, and the
    // steps made from it (infinity over infinity) would be not-a-number.
    const double x1 = numbers[0];
    const double y1 = numbers[1];
    const double x2 = numbers[2];
    const double y2 = numbers[3];
    srand(static_cast<unsigned>(time(nullptr)));
    _touchId = rand();
    const intptr_t id = _touchId;
    // Begin, the moves and the end are posted as separate functions under one id, and rely on the
    // scheduler running them in the order posted.
    postTouch(TouchPhase::Begin, id, numbers[0], numbers[1]);

    double dx = std::fabs(x1 - x2);
    double dy = std::fabs(y1 - y2);
    double x = x1;
    double y = y1;
    // The longer axis advances one unit per move and the shorter one by a fraction. Choosing the
    // longer axis also keeps the divisor above 1 inside either loop. With equal start and end
    // points both distances are 0, so no move is posted and the swipe is just a begin and an end.
    if (dx > dy) {
        // Stops while up to one unit remains: from x 0 to 10 the moves visit 1 to 9, and the end
        // event supplies 10. At the move limit the end event covers the remaining distance in one
        // jump.
        for (int moves = 0; dx > 1 && moves < kMaxSwipeMoves; ++moves) {
            x += stepToward(x1, x2, 1);
            y += stepToward(y1, y2, dy / dx);
            postTouch(TouchPhase::Move, id, x, y);
            dx -= 1;
        }
    } else {
        for (int moves = 0; dy > 1 && moves < kMaxSwipeMoves; ++moves) {
            x += stepToward(x1, x2, dx / dy);
            y += stepToward(y1, y2, 1);
            postTouch(TouchPhase::Move, id, x, y);
            dy -= 1;
        }
    }
    // Uses the parsed numbers rather than the stepped x and y, so the touch ends exactly where it
    // was asked to, whatever rounding or the move limit did.
    postTouch(TouchPhase::End, id, numbers[2], numbers[3]);
}

void Console::createCommandUpload() {
    // The argument text is ignored: the file name and the data must still be unread in the socket
    // when this runs.
    addCommand({"upload", "upload file. Args: [filename base64_encoded_data]",
                [this](int fd, const std::string&) { commandUpload(fd); }});
}

void Console::commandUpload(int fd) {
    std::string name;
    for (int i = 0; i < kFileNameLimit; ++i) {
        char c = 0;
        ssize_t received = recv(fd, &c, 1, 0);
        if (received < 0 && errno == EINTR) continue;
        if (received != 1) break;
        // Line feed and carriage return are in the forbidden set, so a line that ends before the
        // space after the name is refused here, before a file is opened.
        if (isForbiddenFileNameByte(c)) {
            Utility::mydprintf(fd, "upload: invalid file name!\n");
            return;
        }
        if (c == ' ') break;
        name.push_back(c);
    }

    // The name is appended with no separator, so the writable path has to end in one.
    if (_writablePath.empty()) _writablePath = FileUtils::getInstance()->getWritablePath();
    const std::string target = FileUtils::getInstance()->getSuitableFOpen(_writablePath + name);
    // "wb" empties an existing file of the same name, so an upload replaces it rather than adding
    // to it.
    FILE* file = fopen(target.c_str(), "wb");
    if (!file) {
        Utility::mydprintf(fd, "can't create file!\n");
        return;
    }

    while (true) {
        char group[4] = {'=', '=', '=', '='};
        bool more = false;
        // The size is cast to a signed type because readBytes can return -1; compared as unsigned,
        // that would look like a huge count and the loop would go on after an error. A line feed,
        // the end of the stream or an error ends the upload, and an incomplete last group is
        // dropped, so the data needs its padding.
        if (readBytes(fd, group, sizeof group, &more) < static_cast<ssize_t>(sizeof group)) break;
        unsigned char* decoded = nullptr;
        // Four characters become at most three bytes: "TWFu" gives "Man", and the padded "TWE="
        // gives "Ma". Decoding group by group keeps memory use constant however large the file is.
        const int length = base64Decode(reinterpret_cast<unsigned char*>(group), sizeof group, &decoded);
        if (length > 0) fwrite(decoded, 1, static_cast<size_t>(length), file);
        // The decoder allocates a new buffer for each group, so it is released on every pass. The
        // pointer starts as null, and free accepts null if nothing was allocated.
        free(decoded);
    }
    fclose(file);
}

void Console::createCommandVersion() {
    addCommand({"version", "print version string ",
                [](int fd, const std::string&) { Utility::mydprintf(fd, "%s\n", cocos2dVersion()); }});
}

NS_CC_END
