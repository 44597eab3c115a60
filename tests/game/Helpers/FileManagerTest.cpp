/*
 * Checks loading and finding files through FileManager, using one temporary folder as the bundle
 * and another as the writable area. The fixture points a fresh cocos2d FileUtils at both for every
 * test, so paths do not carry over. Tests write small files, then check the return values and the
 * outputs, including outputs that must stay untouched.
 */
#include "Helpers/FileManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"
#include "support/TempFolder.h"

namespace {

class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Dropping any earlier instance makes getInstance build a new one, without search paths or
        // cached lookups from other tests.
        cocos2d::FileUtils::destroyInstance();
        // The cast holds only on Linux, where the shared instance is a FileUtilsLinux.
        auto* files = static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance());
        files->setResourceRootPath(bundle.path());
        files->setWritablePath(writable.path());
    }
    void TearDown() override { cocos2d::FileUtils::destroyInstance(); }

    cctest::TempFolder bundle;
    cctest::TempFolder writable;
};

}  // namespace

TEST_F(FileManagerTest, LoadsWholeFiles) {
    // The explicit length of 4 is needed because the third byte is zero; without it the string
    // would end after two bytes.
    std::string path = bundle.write("drawing1.bin", std::string("\xB3\x02\x00\x53", 4));
    std::vector<char> bytes;
    ASSERT_TRUE(FileManager::loadFile(path.c_str(), bytes));
    EXPECT_EQ(bytes, (std::vector<char>{'\xB3', '\x02', '\x00', '\x53'}));

    char* data = nullptr;
    int size = 0;
    // This overload is given a bare name, which resolves to the bundle, and hands out a buffer
    // that the caller must free.
    ASSERT_TRUE(FileManager::loadFile("drawing1.bin", &data, size));
    EXPECT_EQ(size, 4);
    EXPECT_EQ(data[3], '\x53');
    std::free(data);
}

TEST_F(FileManagerTest, MissingOrEmptyFilesLeaveTheOutputs) {
    std::string empty = writable.write("ar-empty.bin", "");
    std::vector<char> bytes{'k'};
    EXPECT_FALSE(FileManager::loadFile(empty.c_str(), bytes));
    EXPECT_FALSE(FileManager::loadFile((writable.path() + "missing").c_str(), bytes));
    EXPECT_EQ(bytes, std::vector<char>{'k'});

    // Any recognisable non-null address will do here; it is compared but never read through.
    char* data = reinterpret_cast<char*>(&bytes);
    int size = 7;
    EXPECT_FALSE(FileManager::loadFile(empty.c_str(), &data, size));
    EXPECT_EQ(data, reinterpret_cast<char*>(&bytes));
    EXPECT_EQ(size, 7);
}

TEST_F(FileManagerTest, ExistenceAndFullPaths) {
    std::string path = writable.write("ar-game-1.bin", "x");
    EXPECT_TRUE(FileManager::checkFileExist(path.c_str()));
    EXPECT_FALSE(FileManager::checkFileExist((writable.path() + "nothing").c_str()));

    std::string out = "kept";
    EXPECT_TRUE(FileManager::getFileFullPath("ar-game-1.bin", FileManager::WRITABLE_2, out));
    EXPECT_EQ(out, writable.path() + "ar-game-1.bin");
    out = "kept";
    // For the location value 7 the call still returns true but writes nothing, so true alone does
    // not prove that the output was filled.
    EXPECT_TRUE(FileManager::getFileFullPath("ar-game-1.bin", static_cast<FileManager::FilePath>(7), out));
    EXPECT_EQ(out, "kept");
    bundle.write("brush.png", "p");
    EXPECT_TRUE(FileManager::getFileFullPath("brush.png", FileManager::BUNDLE, out));
    EXPECT_EQ(out, bundle.path() + "brush.png");
}
