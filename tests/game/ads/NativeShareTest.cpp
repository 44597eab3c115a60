// The share sheet's placeholder ("ask"): each made-up activity receives what the item providers give it,
// the caller hears once, and "shared-links.txt" names the activity and the items.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "2d/Menu.h"
#include "2d/Scene.h"
#include "AdsFixture.h"
#include "NativeShare.h"
#include "base/Director.h"
#include "platform/FileUtils.h"

namespace gametest {
namespace {

// Drives a share from the call to the written record. Each test starts one through NativeShare
// with a callback, steps a frame so the sheet can be found, taps an entry with Choose, then pumps
// three frames. After that it compares what the callback received with the lines SharedLines reads
// back from the writable folder. The cases pair an image or a plain message with an activity,
// since both decide which items end up in the line.
struct ShareCase {
    const char* name;
    bool image;
    const char* activity;
    // The line the share adds.
    const char* line;
};

class NativeShareTest : public AdsFixture, public ::testing::WithParamInterface<ShareCase> {
protected:
    // Set in the constructor so that the variable is in place before SetUp runs; adsEnv keeps it
    // beyond the constructor.
    NativeShareTest() { adsEnv.push_back(std::make_unique<ScopedEnv>("CC_SHARE_SHEET", "ask")); }
    static cocos2d::Node* Sheet() {
        return cocos2d::Director::getInstance()->getRunningScene()->getChildByName(NativeShare::kSheetName);
    }
    // Taps the entry whose node carries the activity's name, "Cancel" included. A failed ASSERT
    // here leaves only this helper, so the calling test still runs its own checks.
    void Choose(const std::string& activity) {
        cocos2d::Node* sheet = Sheet();
        ASSERT_NE(sheet, nullptr);
        cocos2d::Node* item = nullptr;
        // The entries sit two levels below the sheet, and getChildByName looks only at direct
        // children, so each child is asked in turn.
        for (cocos2d::Node* child : sheet->getChildren())
            if (cocos2d::Node* found = child->getChildByName(activity)) item = found;
        ASSERT_NE(item, nullptr) << activity;
        const cocos2d::Vec2 centre = CentreOf(item);
        Tap(centre.x, centre.y);
    }
    // A file that was never written gives an empty list, because getline fails at once on an
    // unopened stream; the cancel test relies on this.
    static std::vector<std::string> SharedLines() {
        std::ifstream file(cocos2d::FileUtils::getInstance()->getWritablePath() +
                           NativeShare::kSharedLinksFile);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }
};

TEST_P(NativeShareTest, TheActivityGetsWhatItsProvidersGiveAndTheCallerHearsOnce) {
    const ShareCase& c = GetParam();
    std::vector<std::pair<std::string, bool>> answers;
    // Holds answers by reference, so it must be called before the test body ends.
    const auto callback = [&answers](const std::string& activity, bool completed) {
        answers.emplace_back(activity, completed);
    };
    if (c.image) {
        NativeShare::ShareImage("Guess my drawing!", "https://go.drawguess.example/draw?label=7",
                                "drawing.png", callback);
    } else {
        NativeShare::ShareMessage("Guess my drawing!", "https://go.drawguess.example/draw?label=7", callback);
    }
    stepFrame();
    Choose(c.activity);
    PumpFrames(3);
    EXPECT_EQ(Sheet(), nullptr);
    // Comparing the whole list catches a second call as well as a missing one.
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{c.activity, true}}));
    EXPECT_EQ(SharedLines(), std::vector<std::string>{c.line});
}

// A line has four tab-separated fields: activity, image, text, link. With an image, the Facebook
// post gets the text but no link, so its line ends in a tab, while the WhatsApp extension gets the
// link and an empty text. Without an image both receive text and link.
INSTANTIATE_TEST_SUITE_P(
    Filters, NativeShareTest,
    ::testing::Values(ShareCase{"ImageToFacebook", true, "com.example.Facebook.Post",
                                "com.example.Facebook.Post\timage=drawing.png\ttext=Guess my drawing!\t"},
                      ShareCase{"ImageToWhatsAppExtension", true, "net.whatsapp.WhatsApp.ShareExtension",
                                "net.whatsapp.WhatsApp.ShareExtension\timage=drawing.png\ttext=\t"
                                "https://go.drawguess.example/draw?label=7"},
                      ShareCase{"ImageToMessage", true, "com.example.Messages",
                                "com.example.Messages\timage=drawing.png\ttext=Guess my drawing!\t"
                                "https://go.drawguess.example/draw?label=7"},
                      ShareCase{"MessageToFacebook", false, "com.example.Facebook.Post",
                                "com.example.Facebook.Post\tno image\ttext=Guess my drawing!\t"
                                "https://go.drawguess.example/draw?label=7"},
                      ShareCase{"MessageToWhatsAppExtension", false, "net.whatsapp.WhatsApp.ShareExtension",
                                "net.whatsapp.WhatsApp.ShareExtension\tno image\ttext=Guess my drawing!\t"
                                "https://go.drawguess.example/draw?label=7"}),
    [](const ::testing::TestParamInfo<ShareCase>& info) { return std::string(info.param.name); });

// Cancel on the sheet: one answer, not completed, nothing noted.
TEST_F(NativeShareTest, CancelAnswersOnceAndNotesNothing) {
    // This is a TEST_F on a parameterized fixture, so no parameter is set and neither the fixture
    // nor this body may call GetParam().
    int answers = 0;
    NativeShare::ShareMessage("Hi", "https://go.drawguess.example/inv",
                              [&answers](const std::string& activity, bool completed) {
                                  ++answers;
                                  EXPECT_EQ(activity, "");
                                  EXPECT_FALSE(completed);
                              });
    stepFrame();
    Choose("Cancel");
    // The extra frames leave room for a second answer, which would raise the count to 2.
    PumpFrames(3);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(SharedLines().empty());
}

}  // namespace
}  // namespace gametest
