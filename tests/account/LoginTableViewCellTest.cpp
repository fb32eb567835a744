// The labelled sign-in row: what each label makes of the field, and where each edit lands.
#include "account/LoginTableViewCell.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Controllers.h"
#include "platform/ui/testing/Driver.h"

#include <gtest/gtest.h>

namespace {

// Each test builds its own world: a fresh main run loop and controller registry, then a key window
// whose root view holds one cell. The cell's loginWay is the text the account rows are expected to
// show as their placeholder in the first test.
class LoginTableViewCellTest : public ::testing::Test {
protected:
    LoginTableViewCellTest() {
        // The reset comes before anything is built, so no timer or controller left by an earlier
        // test reaches this cell.
        base::RunLoop::main().reset();
        ui::testing::resetControllers();
        auto root = std::make_shared<ui::ViewController>();
        window = ui::testing::showInKeyWindow(root);
        cell = std::make_shared<LoginTableViewCell>();
        cell->loginWay = "请输入手机号";
        // Adding the cell under the root puts its field inside the key window, where the tests tap
        // it.
        root->view()->addSubview(cell);
    }
    ~LoginTableViewCellTest() override {
        ui::testing::resetControllers();
        base::RunLoop::main().reset();
    }
    // The tap focuses the field before typing, since typing goes to whatever is focused. An ASSERT
    // failing here leaves only this helper; the calling test still runs its next checks.
    void typeInField(const std::string& text) {
        ASSERT_TRUE(ui::testing::tap(cell->textField.get()));
        ASSERT_TRUE(ui::testing::type(text));
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<LoginTableViewCell> cell;
};

TEST_F(LoginTableViewCellTest, TheLabelDecidesTheField)
{
    // Each row is a label with the field state it must produce. The placeholder and secure flag
    // matter only when the field shows.
    const struct {
        const char* label;
        bool fieldHidden;
        bool indicator;
        bool secure;
        const char* placeholder;
    } cases[] = {
        {"忘记密码?", true, true, false, ""},
        {"邮箱", false, false, false, "请输入手机号"},
        {"手机号", false, false, false, "请输入手机号"},
        {"密码", false, false, true, "请输入密码"},
        {"", false, false, true, "请输入密码"},
        {"忘记密码", false, false, true, "请输入密码"},
    };
    for (const auto& c : cases) {
        // One cell throughout: each label also undoes what the previous one did, as a reused row must.
        cell->setTextName(c.label);
        EXPECT_EQ(cell->textName->text(), c.label);
        EXPECT_EQ(cell->textField->isHidden(), c.fieldHidden) << c.label;
        EXPECT_EQ(cell->accessoryType() == ui::TableViewCellAccessoryType::DisclosureIndicator, c.indicator) << c.label;
        // A hidden field has no secure flag or placeholder worth checking, so those checks are
        // skipped for it.
        if (c.fieldHidden) continue;
        EXPECT_EQ(cell->textField->isSecureTextEntry(), c.secure) << c.label;
        EXPECT_EQ(cell->textField->placeholder(), c.placeholder) << c.label;
    }
}

TEST_F(LoginTableViewCellTest, AccountRowsFillTheUserName)
{
    for (const char* label : {"手机号", "邮箱"}) {
        // Clearing userName and the field text first keeps the second label's typing from
        // appending to the first label's result.
        cell->userName.clear();
        cell->setTextName(label);
        cell->textField->setText("");
        typeInField("13800000001");
        EXPECT_EQ(cell->userName, "13800000001") << label;
        EXPECT_EQ(cell->userPassWord, "") << label;
    }
}

TEST_F(LoginTableViewCellTest, AnyOtherRowFillsThePassword)
{
    cell->setTextName("密码");
    typeInField("walker2024");
    EXPECT_EQ(cell->userPassWord, "walker2024");
    EXPECT_EQ(cell->userName, "");
    // Each edit passes the whole new text: a deletion is followed too.
    ASSERT_TRUE(ui::testing::backspace(4));
    EXPECT_EQ(cell->userPassWord, "walker");
}

} // namespace
