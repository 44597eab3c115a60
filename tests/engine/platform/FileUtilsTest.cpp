/*
 * Checks the file utilities against real files: how a short name becomes a full path, how files
 * are read, written, renamed and removed, and how zip entries are extracted. Most tests write
 * files under the temporary resource or writable folder, set search paths or resolution folders,
 * then compare the returned path, content or status. A lookup walks the search paths in order and,
 * inside each, the resolution folders, and remembers what it found. That memory makes call order
 * matter: a path added after a successful lookup does not change the answer until the cache is
 * purged.
 */
#include "platform/FileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "FileUtilsTestSupport.h"
#include "support/ScopedEnv.h"

using namespace cocos2d;
using cctest::FileUtilsTest;

namespace {

// Lists the bare names in a folder, subfolders included. The sort is needed because directory
// iteration has no defined order, and the callers compare the result with a fixed list.
std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(FileUtilsTest, StartsWithTheEmptyRootAndOneEmptyResolutionFolder) {
    files->addSearchPath("fonts");
    files->addSearchPath("audio/");
    // The added path goes after the empty root, and "fonts" gains the slash that "audio/" already
    // has, so a path can be joined to a name by plain concatenation.
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{"", "fonts/", "audio/"}));
    EXPECT_EQ(files->getSearchResolutionsOrder(), std::vector<std::string>{""});
}

TEST_F(FileUtilsTest, SearchPathsAndResolutionFoldersAreTriedInOrder) {
    resources.write("a.txt", "root");
    resources.write("fonts/a.txt", "fonts");
    resources.write("fonts/hd/b.txt", "fonts hd");
    resources.write("fonts/b.txt", "fonts plain");
    resources.write("sd/c.txt", "sd");
    resources.write("hd/c.txt", "hd");
    resources.write("sprites/hd/d.txt", "name folder + resolution");
    files->addSearchPath("fonts");
    files->setSearchResolutionsOrder({"hd", "sd"});
    // The empty folder is appended although the call did not list it. Without it, files lying
    // directly in a search path, such as a.txt, could not be found.
    EXPECT_EQ(files->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", "sd/", ""}));

    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"a.txt", "a.txt"},           // the empty root comes before fonts/
        {"b.txt", "fonts/hd/b.txt"},  // resolution folders inside each search path
        {"c.txt", "hd/c.txt"},
        {"sprites/d.txt", "sprites/hd/d.txt"},  // the resolution folder goes after the name's own folder
        {"missing.txt", nullptr},
    };
    // For b.txt the root fails with hd/, sd/ and no folder, then fonts/ matches at once with hd/,
    // so fonts/b.txt is not reached. For c.txt both hd/ and sd/ hold a file and the earlier folder
    // wins.
    for (const auto& c : cases) {
        EXPECT_EQ(files->fullPathForFilename(c.name), c.expected ? resources.path() + c.expected : "")
            << c.name;
    }
    EXPECT_EQ(files->fullPathForFilename(""), "");
    // An absolute path comes back unchanged without a check that it exists, so a non-empty result
    // is no proof of a file.
    EXPECT_EQ(files->fullPathForFilename("/not/checked"), "/not/checked");
}

TEST_F(FileUtilsTest, SetSearchPathsPrefixesAndKeepsTheDefaultRootLast) {
    files->setSearchPaths({"one", "/abs/two/", ""});
    // An empty root that the caller lists stays where it was put and is not added twice. The
    // shorter list below leaves it out and gets it appended.
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{"one/", "/abs/two/", ""}));
    files->setSearchPaths({"one"});
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{"one/", ""}));
    files->setSearchResolutionsOrder({});
    EXPECT_EQ(files->getSearchResolutionsOrder(), std::vector<std::string>{""});
    // The true flag puts the new folder in front, so the empty fallback stays last.
    files->addSearchResolutionsOrder("x", true);
    EXPECT_EQ(files->getSearchResolutionsOrder(), (std::vector<std::string>{"x/", ""}));
}

TEST_F(FileUtilsTest, LookupsAreCachedByTheNameAsAskedUntilPurged) {
    // Both files must exist before the first lookup: only then does the unchanged answer after the
    // second addSearchPath show the cache at work and not a missing file.
    resources.write("fonts/new/f.ttf", "newer");
    resources.write("fonts/f.ttf", "older");
    files->addSearchPath("fonts");
    const std::string older = resources.path() + "fonts/f.ttf";
    EXPECT_EQ(files->fullPathForFilename("f.ttf"), older);

    // True puts fonts/new/ ahead of the root and fonts/, so an uncached lookup would now find the
    // newer file first.
    files->addSearchPath("fonts/new", true);
    EXPECT_EQ(files->fullPathForFilename("f.ttf"), older);  // cached answer survives addSearchPath
    std::filesystem::remove(older);
    EXPECT_EQ(files->fullPathForFilename("f.ttf"), older);  // and is not re-checked
    files->purgeCachedEntries();
    EXPECT_EQ(files->fullPathForFilename("f.ttf"), resources.path() + "fonts/new/f.ttf");

    // If a miss were remembered, the file written on the next line would stay invisible until a
    // purge.
    EXPECT_EQ(files->fullPathForFilename("late.txt"), "");  // misses are not cached
    resources.write("late.txt", "x");
    EXPECT_EQ(files->fullPathForFilename("late.txt"), resources.path() + "late.txt");
}

TEST_F(FileUtilsTest, LookupDictionaryRenamesBeforeSearching) {
    resources.write("new.png", "x");
    const std::string data = CC_TEST_DATA_DIR "/plist/";
    files->loadFilenameLookupDictionaryFromFile(data + "lookup-v2.plist");
    // After the first dictionary the old name still finds nothing, although new.png exists. The
    // rename takes effect only once the second dictionary is loaded.
    EXPECT_EQ(files->fullPathForFilename("old.png"), "");
    files->loadFilenameLookupDictionaryFromFile(data + "lookup-v1.plist");
    EXPECT_EQ(files->fullPathForFilename("old.png"), resources.path() + "new.png");
    // The folder of the second argument is joined to the renamed file with no check that the
    // result exists. A second argument without a slash has no folder to give, so the name comes
    // back alone.
    EXPECT_EQ(files->fullPathFromRelativeFile("old.png", "/some/folder/sheet.plist"), "/some/folder/new.png");
    EXPECT_EQ(files->fullPathFromRelativeFile("x.png", "sheet.plist"), "x.png");
}

TEST_F(FileUtilsTest, ReadsWholeFilesAndReportsWhy) {
    // The length 7 is passed because the literal holds a zero byte; without it the string would
    // end after "abc".
    const std::string path = resources.write("text.txt", std::string("abc\0def", 7));
    // Reading as a string stops at the first zero byte and gives 3 characters, while reading as
    // Data keeps all 7. Binary content therefore has to go through Data.
    EXPECT_EQ(files->getStringFromFile("text.txt"), "abc");
    const Data data = files->getDataFromFile("text.txt");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.getBytes()), static_cast<size_t>(data.getSize())),
              std::string("abc\0def", 7));

    std::string sink;
    ResizableBufferAdapter<std::string> adapter(&sink);
    EXPECT_EQ(files->getContents("text.txt", &adapter), FileUtils::Status::OK);
    EXPECT_EQ(files->getContents("", &adapter), FileUtils::Status::NotExists);
    EXPECT_EQ(files->getContents("missing", &adapter), FileUtils::Status::NotExists);
    resources.write("folder/inside.txt", "x");
    // The folder exists, so the failure is OpenFailed and not NotExists; callers can tell a wrong
    // kind of path from a missing one.
    EXPECT_EQ(files->getContents(resources.path() + "folder", &adapter), FileUtils::Status::OpenFailed);
    EXPECT_TRUE(files->getDataFromFile("missing").isNull());

    // Starting at -1 shows that the call itself sets the size, on success and, further down, to 0
    // on failure.
    ssize_t size = -1;
    unsigned char* bytes = files->getFileData(path, "rb", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 7);
    // The buffer belongs to the caller and is released with free, not delete[].
    free(bytes);
    EXPECT_EQ(files->getFileData("missing", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(FileUtilsTest, FileProperties) {
    resources.write("Sheet.PNG", "12345");
    // The extension is lowercased and taken from the last path part, so the dot in "dir.v2" does
    // not count.
    EXPECT_EQ(files->getFileExtension("dir.v2/Sheet.PNG"), ".png");
    EXPECT_EQ(files->getFileExtension("noextension"), "");
    EXPECT_EQ(files->getFileSize("Sheet.PNG"), 5);
    // A relative name that the lookup cannot find gives 0, the same as an empty file. An absolute
    // path skips the lookup and gives -1 when nothing is there.
    EXPECT_EQ(files->getFileSize("missing.png"), 0);
    EXPECT_EQ(files->getFileSize(resources.path() + "missing.png"), -1);
    EXPECT_TRUE(files->isFileExist("Sheet.PNG"));
    EXPECT_TRUE(files->isFileExist(resources.path() + "Sheet.PNG"));
    // Lowercasing applies to the extension query only; names on disk must match in case.
    EXPECT_FALSE(files->isFileExist("sheet.png"));
    EXPECT_TRUE(files->isAbsolutePath("/x"));
    EXPECT_FALSE(files->isAbsolutePath(""));
}

TEST_F(FileUtilsTest, DirectoriesResolveThroughSearchPaths) {
    resources.write("fonts/sub/x.txt", "x");
    files->addSearchPath("fonts");
    EXPECT_TRUE(files->isDirectoryExist("sub"));
    EXPECT_TRUE(files->isDirectoryExist(resources.path() + "fonts"));
    EXPECT_FALSE(files->isDirectoryExist("nothing"));
    EXPECT_FALSE(files->isDirectoryExist(resources.path() + "fonts/sub/x.txt"));
}

TEST_F(FileUtilsTest, CreatesFolderChainsReadableByOthersOnly) {
    // With the process mask cleared, the permission bits checked below come from createDirectory
    // alone. The mask is put back before the ASSERT, which could leave the test early.
    const mode_t old = umask(0);
    const std::string deep = writable.path() + "a/b/c";
    EXPECT_TRUE(files->createDirectory(deep));
    umask(old);
    struct stat info {};
    ASSERT_EQ(stat(deep.c_str(), &info), 0);
    // 0755 lets the owner write while group and others can only read and enter.
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    // A folder that already exists counts as success. A plain file in the middle of the chain, as
    // in file/sub below, is a failure.
    EXPECT_TRUE(files->createDirectory(deep));
    writable.write("file", "x");
    EXPECT_FALSE(files->createDirectory(writable.path() + "file/sub"));

    EXPECT_FALSE(files->removeDirectory(""));
    // Folder a still holds b/c, so the removal has to be recursive.
    EXPECT_TRUE(files->removeDirectory(writable.path() + "a"));
    EXPECT_FALSE(files->isDirectoryExist(writable.path() + "a"));
}

TEST_F(FileUtilsTest, WritesReplaceFilesAtomically) {
    const std::string path = writable.path() + "save.dat";
    EXPECT_TRUE(files->writeStringToFile("first version", path));
    EXPECT_TRUE(files->writeStringToFile("second", path));
    EXPECT_EQ(files->getStringFromFile(path), "second");
    Data data;
    // The explicit length 3 keeps the zero byte in the middle from ending the data early.
    data.copy(reinterpret_cast<const unsigned char*>("\x01\x00\x02"), 3);
    EXPECT_TRUE(files->writeDataToFile(data, path));
    EXPECT_EQ(files->getFileSize(path), 3);
    EXPECT_EQ(folderEntries(writable.path()), std::vector<std::string>{"save.dat"});  // no temporary left

    // A write that cannot complete leaves the old file whole and nothing else behind.
    std::filesystem::create_directory(writable.path() + "taken");
    // The target is a folder, so a file cannot take its place. The next write fails for another
    // reason: its parent folders do not exist and are not created.
    EXPECT_FALSE(files->writeStringToFile("x", writable.path() + "taken"));
    EXPECT_FALSE(files->writeStringToFile("x", writable.path() + "no/such/folder/file"));
    EXPECT_EQ(folderEntries(writable.path()), (std::vector<std::string>{"save.dat", "taken"}));
    EXPECT_EQ(files->getFileSize(path), 3);
}

TEST_F(FileUtilsTest, RenamesAndRemoves) {
    writable.write("a", "x");
    EXPECT_TRUE(files->renameFile(writable.path(), "a", "b"));
    EXPECT_TRUE(files->isFileExist(writable.path() + "b"));
    // The folder is glued to the names as given.
    const std::string folder = writable.path().substr(0, writable.path().size() - 1);
    // With a folder /tmp/abc the new file is /tmp/abcc, a neighbour of the temporary folder and
    // not a file inside it. The rename turns it into /tmp/abcd. The test must remove it itself,
    // since it lies outside the folder that is cleaned up.
    writable.write("../" + std::filesystem::path(folder).filename().string() + "c", "y");
    EXPECT_TRUE(files->renameFile(folder, "c", "d"));
    EXPECT_TRUE(files->removeFile(folder + "d"));
    EXPECT_TRUE(files->removeFile(writable.path() + "b"));
    EXPECT_FALSE(files->removeFile(writable.path() + "b"));
}

TEST_F(FileUtilsTest, WritablePathOverrideAndDefault) {
    EXPECT_EQ(files->getWritablePath(), writable.path());
    files->setWritablePath("/custom/no/slash");
    // The override is returned exactly as given, without the trailing slash that search paths
    // receive.
    EXPECT_EQ(files->getWritablePath(), "/custom/no/slash");

    cctest::TempFolder dataHome;
    const char* old = getenv("XDG_DATA_HOME");
    // The value is copied because changing the environment may invalidate the pointer from getenv.
    // Afterwards the pointer serves only to tell a variable that was set from one that was not.
    const std::string saved = old ? old : "";
    cctest::setEnv("XDG_DATA_HOME", dataHome.path().c_str());
    // An empty path drops the override, so the default is worked out from the environment and the
    // application folder name.
    files->setWritablePath("");
    files->setApplicationFolderName("DrawGame");
    // The path is read while the variable is still changed, and the environment is restored before
    // any check runs.
    const std::string path = files->getWritablePath();
    if (old) {
        cctest::setEnv("XDG_DATA_HOME", saved.c_str());
    } else {
        cctest::unsetEnv("XDG_DATA_HOME");
    }
    EXPECT_EQ(path, dataHome.path() + "DrawGame/");
    // Nothing in the test creates this folder, so asking for the default writable path must have
    // done it.
    EXPECT_TRUE(files->isDirectoryExist(path));
}

TEST_F(FileUtilsTest, ReadsEntriesFromZipArchives) {
    const std::string zip = CC_TEST_DATA_DIR "/zip/assets.zip";
    ssize_t size = -1;
    unsigned char* bytes = files->getFileDataFromZip(zip, "dir/hello.txt", &size);
    ASSERT_NE(bytes, nullptr);
    // The entry is 23 characters repeated 20 times, 460 bytes in all; the next check compares the
    // first repetition only.
    EXPECT_EQ(size, 23 * 20);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 23), "hello from the archive ");
    free(bytes);

    bytes = files->getFileDataFromZip(zip, "Empty.txt", &size);
    // An empty entry still gives a buffer, so null means failure and a size of 0 alone does not.
    EXPECT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0);
    free(bytes);

    // Entry names are matched with case, so DIR/hello.txt fails although dir/hello.txt exists. The
    // other cases are an absent entry, an empty archive name and an archive that does not exist.
    for (const auto& [archive, entry] :
         std::vector<std::pair<std::string, std::string>>{{zip, "DIR/hello.txt"},
                                                          {zip, "missing"},
                                                          {"", "dir/hello.txt"},
                                                          {zip + ".none", "dir/hello.txt"}}) {
        size = -1;
        EXPECT_EQ(files->getFileDataFromZip(archive, entry, &size), nullptr) << archive << " " << entry;
        EXPECT_EQ(size, 0);
    }
}
