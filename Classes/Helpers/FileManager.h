#pragma once

#include <string>
#include <vector>

// Whole-file loading and full paths by kind of location, over the engine's file utilities.
class FileManager {
public:
    // Where a path lies: the application bundle and the engine's search paths, or the writable
    // folder.
    enum FilePath : int { BUNDLE = 0, WRITABLE = 1, WRITABLE_2 = 2, WRITABLE_3 = 3 };

    // The file's bytes; false, with out unchanged, when nothing could be read.
    static bool loadFile(const char* path, std::vector<char>& out);
    // Hands out a malloc'd buffer that the caller frees, with its length; false, with both
    // untouched, when nothing could be read.
    static bool loadFile(const char* path, char** data, int& size);
    static bool checkFileExist(const char* path);
    // Kinds 1 to 3 give the writable folder followed by the name, kind 0 the engine's full path of
    // the name; any other kind leaves out unchanged. Always true.
    static bool getFileFullPath(const char* name, FilePath kind, std::string& out);
};
