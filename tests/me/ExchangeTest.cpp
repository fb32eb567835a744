// Coin-to-bean exchange: the coin figure, the checks before the service is asked, and the reply.
#include "WalletTestSupport.h"

#include "me/JBChargeController.h"

namespace {

// Fixture helpers that reach the exchange screen through the top-up screen and read its coin
// figure.
class ExchangeTest : public WalletTest {
protected:
    std::shared_ptr<JBChargeController> openExchange() {
        auto topUp = openTopUp();
        EXPECT_TRUE(ui::testing::tapText("晶豆兑换"));
        waitFor([] { return onScreen("立即兑换"); });
        // Null if the controller on top of the top-up screen's navigation stack is not a
        // JBChargeController.
        return std::dynamic_pointer_cast<JBChargeController>(topUp->navigationController()->topViewController());
    }
    // Text of the first Label among the views tagged 3, or an empty string when there is none.
    static std::string coinFigure() {
        auto labels = ui::testing::findByTag(3);
        for (auto* v : labels)
            if (auto* l = dynamic_cast<ui::Label*>(v)) return l->text();
        return "";
    }
    void typeAmount(const std::string& beans) {
        ASSERT_TRUE(ui::testing::tapText("其他金额"));
        ASSERT_TRUE(ui::testing::type(beans));
    }
};

TEST_F(ExchangeTest, FiveThousandBeansCostFiveCoinsAndTheServiceAnswersBothBalances)
{
    std::string uid = signInFreshUser();
    openExchange();
    ASSERT_TRUE(ui::testing::tapText("5000晶豆"));
    EXPECT_EQ(coinFigure(), "5");
    ASSERT_TRUE(ui::testing::tapText("立即兑换"));
    ASSERT_TRUE(waitFor([] { return onScreen("兑换成功"); }));
    // The stored balances come from the service's reply: 128.50 coins before, minus 5, gives
    // 123.50.
    EXPECT_EQ(UserManager::getMoney_one(), "123.50");
    EXPECT_EQ(UserManager::getMoney_two(), "8000");
    EXPECT_TRUE(onScreen("晶豆 : 8000"));
    bool sentCoins = false;
    // Looks through the recorded exchangePay requests for money=5, so the coin count is what gets
    // sent, not the 5000 beans.
    for (const auto& r : sandbox_->requests())
        if (r.path == "/user/exchangePay")
            for (auto& [k, v] : r.query) sentCoins |= k == "money" && v == "5";
    EXPECT_TRUE(sentCoins);
}

TEST_F(ExchangeTest, TypedAmountsAreCheckedBeforeAnythingIsSent)
{
    signInFreshUser();
    auto exchange = openExchange();
    typeAmount("1500");
    // 1500 beans show 1 coin, so the figure counts whole thousands only.
    EXPECT_EQ(coinFigure(), "1");
    EXPECT_EQ(exchange->amount(), 1500);
    ASSERT_TRUE(ui::testing::tapText("立即兑换"));
    auto alert = ui::testing::topAlert();
    ASSERT_TRUE(alert);
    // 1500 is not a whole multiple of 1000, so the alert appears and the request is never sent.
    EXPECT_EQ(alert->message(), "晶豆金额是1000的整倍数哦!");
    ui::testing::pressAlertButton("确定");

    // Choosing a preset empties the field and its amount.
    ASSERT_TRUE(ui::testing::tapText("1000晶豆"));
    EXPECT_EQ(exchange->amount(), 0);
    EXPECT_EQ(coinFigure(), "1");
    EXPECT_EQ(requestsTo("/user/exchangePay"), 0);
}

TEST_F(ExchangeTest, AnEmptyAmountIsZeroCoinsAndASmallBalanceOpensTheDialog)
{
    // A 3.99 balance is less than the 5 coins the preset needs, so the failure dialog opens
    // instead of a request.
    signInFreshUser("3.99");
    openExchange();
    typeAmount("");
    ASSERT_TRUE(ui::testing::tapText("立即兑换"));
    EXPECT_TRUE(onScreen("晶币数量不能为 0 哦 !"));
    // Lets the zero-coins hint disappear before the next taps.
    waitForHintsToGo();
    ASSERT_TRUE(ui::testing::tapText("5000晶豆"));
    ASSERT_TRUE(ui::testing::tapText("立即兑换"));
    EXPECT_TRUE(waitFor([] { return onScreen("兑换失败"); }));
    // "充 值" goes back to the top-up screen.
    ASSERT_TRUE(ui::testing::tapText("充 值"));
    EXPECT_TRUE(waitFor([] { return onScreen("晶币充值") && !onScreen("立即兑换"); }, 3));
    EXPECT_EQ(requestsTo("/user/exchangePay"), 0);
}

TEST_F(ExchangeTest, ABalancePast64BitsIsEnoughForAnyExchange)
{
    // The balance has 20 integer digits, more than a 64-bit integer holds, and it still counts as
    // enough: exactly one request goes out.
    signInFreshUser("99999999999999999999.00");
    openExchange();
    ASSERT_TRUE(ui::testing::tapText("5000晶豆"));
    ASSERT_TRUE(ui::testing::tapText("立即兑换"));
    EXPECT_TRUE(waitFor([this] { return requestsTo("/user/exchangePay") == 1; }));
}

TEST_F(ExchangeTest, ARefusalShowsTheServiceMessageAndKeepsTheBalances)
{
    std::string uid = signInFreshUser();
    openExchange();
    // The service's balance is smaller than the stored one.
    {
        // The sandbox state is guarded by its own mutex while it is edited.
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        sandbox_->state().users[uid]["money_one_get"] = "1.00";
    }
    ASSERT_TRUE(ui::testing::tapText("5000晶豆"));
    ASSERT_TRUE(ui::testing::tapText("立即兑换"));
    ASSERT_TRUE(waitFor([] { return onScreen("晶币不足"); }));
    // The refusal leaves the stored 128.50 untouched, even though the service now holds 1.00.
    EXPECT_EQ(UserManager::getMoney_one(), "128.50");
}

} // namespace
