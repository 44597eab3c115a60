// A store of the feature blob that the saver cannot settle (the store and every read-back answered with
// a server error) ends in the save error; its button starts a new login, after which the change that
// was kept lands on the server.

#include <gtest/gtest.h>

#include <string>

#include "EventManager.h"
#include "GameStartFixture.h"
#include "IncrementalFeatureManager.h"
#include "ReloginEvent.h"
#include "SalesData.h"

namespace gametest {
namespace {

struct ReloginCount {
    ReloginCount() { EventManager::GetInstance()->RegisterForEvent(this, &ReloginCount::On); }
    ~ReloginCount() { EventManager::GetInstance()->UnRegisterForEvent(this, &ReloginCount::On); }
    void On(ReloginEvent*) { ++count; }
    int count = 0;
};

class FeatureBlobGiveUpTest : public GameStartFixture {};

TEST_F(FeatureBlobGiveUpTest, AStoreThatCannotBeSettledShowsTheSaveErrorAndTheNewLoginStoresTheChange) {
    const std::string key = std::to_string(local) + ":incfeature";
    IncrementalFeatureManager* features = IncrementalFeatureManager::GetInstance();
    SalesData* sales = features->FindLocalRecord<SalesData>();
    ASSERT_NE(sales, nullptr) << "read at the login";
    server->GetFaults().Add(
        {gameserver::FaultKind::ServerError, 0, nullptr, "mobile_controller/blob/cas", key});
    server->GetFaults().Add(
        {gameserver::FaultKind::ServerError, 0, nullptr, "mobile_controller/blob/car", key}, 20);
    sales->SetLastSalesSeenTime(4242);
    features->SaveLocalFeature();
    ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.save_user_data"); }));
    server->GetFaults().Clear();

    ReloginCount relogins;
    TapDialogButton("errors.save_user_data");
    EXPECT_EQ(relogins.count, 1);
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_NE(ServerRecord(key).find("LastSalesSeenTime\\\":4242"), std::string::npos) << ServerRecord(key);
    ASSERT_NE(features->FindLocalRecord<SalesData>(), nullptr);
    EXPECT_EQ(features->FindLocalRecord<SalesData>()->GetLastSalesSeenTime(), 4242);
}

}  // namespace
}  // namespace gametest
