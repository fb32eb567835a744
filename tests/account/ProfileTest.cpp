// The profile and password-change screens against the sandbox, signed in as the seeded user.
#include "AccountScreenTest.h"

#include "account/ChangeInfoViewController.h"
#include "account/AccountForms.h"
#include "account/ChangePwdController.h"
#include "account/PhoneValidationVC.h"
#include "platform/kits/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"

namespace {

// Fixture for the profile screens. The constructor clears the image picker's static script and the
// sandbox's request log, so picker and `lastRequest` checks see only this test's activity. The
// destructor resets the picker again so a scripted image or camera flag does not carry into the
// next test.
class ProfileTest : public AccountScreenTest {
protected:
    ProfileTest() {
        kits::ImagePickerController::reset();
        sandbox_->clearRequests();
    }
    ~ProfileTest() override { kits::ImagePickerController::reset(); }

    // Signed in, the profile pushed on a navigation stack as the personal centre does.
    std::shared_ptr<ChangeInfoViewController> openProfile() {
        signIn();
        // `base_` is the bottom of the navigation stack, so `popped()` can tell when the profile
        // has been taken off.
        base_ = std::make_shared<CustomViewController>();
        nav = std::make_shared<KWNavigationController>(base_);
        // The stack is presented without animation, so `settle()` below is enough for it to be on
        // screen.
        window->rootViewController()->presentViewController(nav, false);
        auto profile = std::make_shared<ChangeInfoViewController>();
        // Name and avatar come from the signed-in session before the push, because the rows are
        // built from these fields.
        profile->userName = UserManager::getUserName();
        profile->iconImage = UserManager::getAvatarUrl();
        nav->pushViewController(profile, false);
        ui::testing::settle();
        // Hints shown while signing in are cleared so that `toasted` checks match only what the
        // profile itself shows.
        kits::HintView::resetHistory();
        return profile;
    }
    // True once the profile has been popped and the base controller is on top again; tests poll it
    // through `waitFor`.
    bool popped() const { return nav->topViewController() == base_; }
    std::shared_ptr<CustomViewController> base_;
};

TEST_F(ProfileTest, MobileMask)
{
    // Ten digits come back unchanged. With 11 or more, the first three are kept, the next four
    // become stars and the rest follows, e.g. 13800000001 gives 138****0001 and 138000000012 gives
    // 138****00012.
    EXPECT_EQ(ChangeInfoViewController::maskedMobile("1380000000"), "1380000000");
    EXPECT_EQ(ChangeInfoViewController::maskedMobile("13800000001"), "138****0001");
    EXPECT_EQ(ChangeInfoViewController::maskedMobile("138000000012"), "138****00012");
}

TEST(ChangeInfoViewControllerTest, GetToIntCountsGb18030Bytes)
{
    const struct {
        const char* text;
        long bytes;
    } cases[] = {
        {"", 0},           {"zeririro", 8}, {"12 34", 5},      // empty, ASCII: a byte each
        {"中文", 4},       {"主播，好！", 10},                   // Chinese and full-width marks: two
        {"zeririro的小号", 14}, {"a😀", 5},                      // mixed; outside the BMP: four
    };
    // Example: "zeririro的小号" is 8 ASCII bytes plus 3 Chinese characters at two bytes each, 14; the
    // message names the failing text.
    for (const auto& c : cases) EXPECT_EQ(ChangeInfoViewController::getToInt(c.text), c.bytes) << c.text;
}

TEST_F(ProfileTest, RowsShowTheSession)
{
    // The seeded user's mobile 13800000001 shows masked by the rule checked in MobileMask, and the
    // nickname field starts with the session's user name.
    auto profile = openProfile();
    EXPECT_TRUE(onScreen("头像"));
    EXPECT_TRUE(onScreen("修改"));
    EXPECT_TRUE(onScreen("138****0001"));
    EXPECT_EQ(profile->textField->text(), "zeririro");
}

TEST_F(ProfileTest, NicknameChecksBeforeAnythingIsSent)
{
    auto profile = openProfile();
    // With nothing edited, `uploading()` stops at the not-modified toast.
    profile->uploading();
    EXPECT_TRUE(toasted("信息未修改"));
    // Typing a character and deleting it again changes nothing.
    ui::testing::tap(profile->textField.get());
    ui::testing::type("x");
    ui::testing::backspace();
    // The text is back to its starting value, so the controller does not count it as edited.
    EXPECT_FALSE(profile->isbeingEditing);
    struct Case {
        std::string nickname, toast;
    } cases[] = {{"   ", "用户昵称不能为空"},
                 {"abc", "用户昵称长度在4~15位之间"},
                 {"abcdefghijklmnop", "用户昵称长度在4~15位之间"},
                 {"abcdefghijklmn\xF0\x9F\x98\x80", "用户昵称长度在4~15位之间"}};  // an emoji counts two
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nickname);
        kits::HintView::resetHistory();
        profile->textField->setText(c.nickname);
        // The edited flag is set directly so that each case reaches the nickname checks instead of
        // the not-modified toast.
        profile->isbeingEditing = true;
        profile->uploading();
        // Cases: blanks count as empty; 3 and 16 units fall outside 4 to 15; 14 letters plus an
        // emoji counted as two make 16.
        EXPECT_TRUE(toasted(c.toast)) << toasts();
    }
    // None of the refused names reached the nickname check endpoint, so all four were stopped on
    // the device.
    EXPECT_TRUE(lastRequest("/user/checknickname").empty());
}

TEST_F(ProfileTest, RenameReloadsTheRecordAndPops)
{
    auto profile = openProfile();
    // Fifteen units is the top of the allowed range, so this name goes to the service.
    profile->textField->setText("abcdefghijklmno");  // 15 units pass
    profile->isbeingEditing = true;
    profile->uploading();
    // Success is seen when the session's user name holds the new name, i.e. the record was
    // reloaded.
    ASSERT_TRUE(waitFor([] { return UserManager::getUserName() == "abcdefghijklmno"; })) << toasts();
    ASSERT_TRUE(waitFor([&] { return popped(); }, 2));
    // The seeded record's name is put back so other tests that expect "zeririro" still find it.
    sandbox_->state().users["10001"]["username"] = "zeririro";
}

TEST_F(ProfileTest, NewAvatarFromTheLibraryIsUploadedAsA300SquareJpeg)
{
    auto profile = openProfile();
    // A 40 by 20 image with four bytes per pixel, every byte 200; it is neither square nor 300
    // wide.
    media::Image offered{40, 20, std::vector<uint8_t>(40 * 20 * 4, 200)};
    kits::ImagePickerController::setOfferedImage(offered);
    // Row 0 of section 0 is the avatar row; selecting it offers the action sheet.
    profile->didSelectRowAtIndexPath(*profile->changeTableView, ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(ui::testing::pressActionSheetButton("从手机相册中获取"));
    ui::testing::settle();
    auto picker = kits::ImagePickerController::latest();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->allowsEditing());
    ASSERT_TRUE(ui::testing::tapText("选取"));
    ui::testing::settle();
    ASSERT_TRUE(profile->imageData);
    auto decoded = media::ImageCodec::decode(profile->imageData->data(), profile->imageData->size());
    ASSERT_TRUE(decoded);
    // The chosen 40 by 20 image comes out as a 300 by 300 JPEG, so it is resized to a square
    // whatever its shape.
    EXPECT_EQ(decoded->width, 300);
    EXPECT_EQ(decoded->height, 300);
    profile->uploading();
    ASSERT_TRUE(waitFor([] { return toasted("上传成功"); })) << toasts();
    // The sandbox's new avatar URL contains "_new", which shows the session took the uploaded
    // picture.
    ASSERT_TRUE(waitFor([] { return UserManager::getAvatarUrl().find("_new") != std::string::npos; }));
    ASSERT_TRUE(waitFor([&] { return popped(); }, 2));
}

TEST_F(ProfileTest, NoCameraGivesAnAlert)
{
    auto profile = openProfile();
    kits::ImagePickerController::setCameraAvailable(false);
    // Type 0 is the camera source here: with no camera, an alert appears and no picker is made.
    profile->loadImageType(0);
    auto alert = ui::testing::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "此设备没有摄像头");
    EXPECT_FALSE(kits::ImagePickerController::latest());
}

TEST_F(ProfileTest, LogoutAsksThenSignsOut)
{
    auto profile = openProfile();
    ui::testing::tapText("退出登录");
    // Cancelling the confirmation leaves the session signed in; only the confirm button clears the
    // uid and pops the profile.
    ASSERT_TRUE(ui::testing::pressAlertButton("取消"));
    EXPECT_FALSE(UserManager::getUid().empty());
    ui::testing::tapText("退出登录");
    ASSERT_TRUE(ui::testing::pressAlertButton("确定"));
    EXPECT_TRUE(UserManager::getUid().empty());
    ui::testing::settle();
    EXPECT_TRUE(popped());
}

TEST_F(ProfileTest, PhoneRowOpensBindingOnlyWithoutANumber)
{
    auto profile = openProfile();
    // Row 1 of section 2 is the phone row; while the session has a mobile, selecting it pushes
    // nothing.
    profile->didSelectRowAtIndexPath(*profile->changeTableView, ui::IndexPath::forRow(2, 1));
    ui::testing::settle();
    EXPECT_EQ(nav->topViewController(), profile);
    UserManager::setMobile("");
    profile->didSelectRowAtIndexPath(*profile->changeTableView, ui::IndexPath::forRow(2, 1));
    ui::testing::settle();
    // Once the mobile is cleared, the same row opens phone validation.
    EXPECT_TRUE(std::dynamic_pointer_cast<PhoneValidationVC>(nav->topViewController()));
}

TEST_F(ProfileTest, PasswordChangeThenLoginWithTheNewPassword)
{
    auto profile = openProfile();
    // Row 1 of section 1 opens the password change screen.
    profile->didSelectRowAtIndexPath(*profile->changeTableView, ui::IndexPath::forRow(1, 1));
    ui::testing::settle();
    auto change = std::dynamic_pointer_cast<ChangePwdController>(nav->topViewController());
    ASSERT_TRUE(change);
    change->tfPwdOld->setText("123456");
    change->tfPwdNew->setText("changed1");
    change->tfPwdResetNew->setText("changed1");
    ASSERT_TRUE(tapTextWhenFree("提交"));
    ASSERT_TRUE(waitFor([] { return toasted("修改成功"); })) << toasts();
    // The old password is sent as the MD5 of its text under `old_pwd`, not as plain text.
    EXPECT_EQ(lastRequest("/user/edit_passwd").at("old_pwd"), HttpEncryptHelper::createMD5("123456"));
    // Right after success the change screen is still on top; it goes back by itself within the
    // three-unit wait below.
    EXPECT_EQ(nav->topViewController(), change);  // goes back a second later
    ASSERT_TRUE(waitFor([&] { return nav->topViewController() != change; }, 3));
    window->rootViewController()->dismissViewControllerAnimated(false);
    UserManager::removeUserInfoMation();
    // The session is cleared first, so signing in with the new password proves the service stored
    // it.
    signIn("zeririro", "changed1");
    EXPECT_EQ(UserManager::getUid(), "10001");
    // The seeded password is restored as the MD5 of the old one, so later sign-ins with the seeded
    // credentials still work.
    sandbox_->state().users["10001"]["password"] = HttpEncryptHelper::createMD5("123456");
}

TEST_F(ProfileTest, PasswordChangeChecksInOrder)
{
    struct Case {
        const char *oldPwd, *newPwd, *repeat, *toast;
    } cases[] = {
        {" ", "a", "a", "旧密码不能为空"},          {"o", "", "a", "新密码不能为空"},
        {"o", "a", "\t", "重复密码不能为空"},        {"o", "1234", "9999", "密码不能为纯数字"},
        {"o", "ab12", "ab12 ", "两次密码不一样"},
    };
    // A space or tab alone counts as empty, "1234" is refused as digits only, and a trailing space
    // makes the repeat differ. The first failing check decides the toast.
    for (const auto& c : cases) EXPECT_EQ(account::passwordChangeRefusal(c.oldPwd, c.newPwd, c.repeat), c.toast);
    EXPECT_EQ(account::passwordChangeRefusal("o", "a", "a"), "");
}

} // namespace
