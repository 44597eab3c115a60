// Saving a picture to the photo library: a bare file name is read from the writable folder, a path as it
// stands; the alert comes only once the copy has landed.
#include <gtest/gtest.h>

#include <string>

#include "2d/Scene.h"
#include "AdsFixture.h"
#include "KDFileUtils.h"
#include "base/Director.h"
#include "platform/FileUtils.h"

namespace gametest {
namespace {

struct SaveCase {
    const char* name;
    // "bare": the picture's file name alone; "path": its whole path; anything else as it stands.
    const char* given;
    bool saved;
};

class PhotoSavingTest : public AdsFixture, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(PhotoSavingTest, SavesAndAlertsOnlyOnceThePictureLanded) {
    auto* files = cocos2d::FileUtils::getInstance();
    const std::string picture = "shot.png";
    ASSERT_TRUE(files->writeStringToFile("not really a png", files->getWritablePath() + picture));
    const std::string given = GetParam().given;
    const std::string path = given == "bare"   ? picture
                             : given == "path" ? files->getWritablePath() + picture
                                               : given;
    EXPECT_EQ(KDFileUtils::GetInstance()->saveImageToPhonePicturesDirectory(path, true), GetParam().saved);
    EXPECT_EQ(files->isFileExist(KDFileUtils::GetPicturesDirectory() + "drawing_1.png"), GetParam().saved);
    cocos2d::Node* alert =
        cocos2d::Director::getInstance()->getRunningScene()->getChildByName(KDFileUtils::kSavedAlertName);
    EXPECT_EQ(alert != nullptr, GetParam().saved);
    if (alert != nullptr) {
        EXPECT_TRUE(HasText(alert, "Hey!"));
        EXPECT_TRUE(HasText(alert, "Drawing Saved To Photos."));
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, PhotoSavingTest,
                         ::testing::Values(SaveCase{"BareName", "bare", true},
                                           SaveCase{"WholePath", "path", true},
                                           SaveCase{"MissingFile", "missing.png", false},
                                           SaveCase{"BackslashIsAPath", "dir\\shot.png", false}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gametest
