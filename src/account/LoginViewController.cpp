#include "account/LoginViewController.h"

#include "account/AccountReplies.h"
#include "account/Utils.h"
#include "app/AppGlobals.h"
#include "app/AppRegistry.h"
#include "app/ContentManager.h"
#include "app/NSStringExtension.h"
#include "app/UIViewControllerHUD.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "service/HttpEncryptHelper.h"
#include "service/QBHttpManager.h"
#include "service/UserManager.h"

using account::keyWindow;
using account::messageOf;
using account::toast;

namespace {

constexpr int kContactTag = 100;
constexpr int kPasswordTag = 200;
constexpr double kSide = 20, kBoxHeight = 44;

ui::Image boxImage(const std::string& name) { return ui::Image::named(name).resizable(ui::EdgeInsets{30, 30, 0, 0}); }

std::shared_ptr<ui::TextField> makeField(int tag, const std::string& placeholder, bool secure) {
    auto field = ui::View::make<ui::TextField>();
    field->setTag(tag);
    field->setPlaceholder(placeholder);
    field->setSecureTextEntry(secure);
    field->setBorderStyle(ui::TextBorderStyle::None);
    field->setClearButtonMode(ui::TextFieldViewMode::Always);
    field->setFont(ui::Font::system(15));
    return field;
}

} // namespace

LoginViewController::LoginViewController() = default;
LoginViewController::~LoginViewController() = default;

void LoginViewController::viewDidLoad() {
    CustomViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::rgb(240, 240, 240));
    navTitle()->setText("登录");
    navLeftButton()->setImage(imageWithRenderingMode("whiteBack"), ui::ControlStateNormal);
    navLeftButton()->removeTarget(this, ui::ControlEventTouchUpInside);
    navLeftButton()->addTarget(this, &LoginViewController::onClickButtonDis, ui::ControlEventTouchUpInside);
    navRightButton()->setTitle("注册", ui::ControlStateNormal);
    navRightButton()->addTarget(this, &LoginViewController::registerAction, ui::ControlEventTouchUpInside);
    buildForm();
}

void LoginViewController::buildForm() {
    auto root = view();
    const double width = ui::Screen::mainScreen().width();
    const double height = ui::Screen::mainScreen().height();
    const double boxWidth = width - 2 * kSide;
    const double top = 64 + kSide;

    imageView1 = ui::View::make<ui::ImageView>(ui::Rect(kSide, top, boxWidth, kBoxHeight));
    imageView1->setImage(boxImage("top_gray_04"));
    imageView1->setUserInteractionEnabled(true);
    imageView2 = ui::View::make<ui::ImageView>(ui::Rect(kSide, top + kBoxHeight, boxWidth, kBoxHeight));
    imageView2->setImage(boxImage("low_gray_08"));
    imageView2->setUserInteractionEnabled(true);
    lineImage = ui::View::make<ui::ImageView>(ui::Rect(kSide, top + kBoxHeight - 0.5, boxWidth, 1));
    lineImage->setImage(ui::Image::named("line_dym_04"));
    root->addSubview(imageView1);
    root->addSubview(imageView2);
    root->addSubview(lineImage);

    contactView = ui::View::make<ui::ImageView>(ui::Rect(12, 12, 20, 20));
    contactView->setImage(ui::Image::named("iconfont-zhanghao01"));
    passwordView = ui::View::make<ui::ImageView>(ui::Rect(12, 12, 20, 20));
    passwordView->setImage(ui::Image::named("iconfont-mima"));
    imageView1->addSubview(contactView);
    imageView2->addSubview(passwordView);

    contactField = makeField(kContactTag, "手机号/邮箱/账号", false);
    contactField->setFrame(ui::Rect(44, 0, boxWidth - 52, kBoxHeight));
    contactField->setDelegate(this);
    passwordField = makeField(kPasswordTag, "请输入密码", true);
    passwordField->setFrame(ui::Rect(44, 0, boxWidth - 52, kBoxHeight));
    passwordField->setDelegate(this);
    imageView1->addSubview(contactField);
    imageView2->addSubview(passwordField);

    const double forgetTop = top + 2 * kBoxHeight + kSide;
    forgetButton = ui::Button::withType(ui::ButtonType::Custom);
    forgetButton->setFrame(ui::Rect(kSide, forgetTop, 70, 20));
    forgetButton->setTitle("忘记密码?", ui::ControlStateNormal);
    forgetButton->setTitleColor(ui::Color::rgb(102, 102, 102), ui::ControlStateNormal);
    forgetButton->titleLabel()->setFont(ui::Font::system(12));
    forgetButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    forgetButton->addTarget(this, &LoginViewController::forgetButtonAction, ui::ControlEventTouchUpInside);
    root->addSubview(forgetButton);

    loginButton = ui::Button::withType(ui::ButtonType::Custom);
    loginButton->setFrame(ui::Rect(kSide, height - kSide - kBoxHeight, boxWidth, kBoxHeight));
    loginButton->setBackgroundImage(ui::Image::named("btnBackground"), ui::ControlStateNormal);
    loginButton->setTitle("登录", ui::ControlStateNormal);
    loginButton->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    loginButton->setTitleColor(ui::Color::lightGray(), ui::ControlStateHighlighted);
    loginButton->addTarget(this, &LoginViewController::loginAction, ui::ControlEventTouchUpInside);
    root->addSubview(loginButton);
}

void LoginViewController::viewDidLayoutSubviews() {
    CustomViewController::viewDidLayoutSubviews();
    const double width = view()->bounds().size.width;
    navView()->setFrame(ui::Rect(0, 0, width, 64));
    navTitle()->setFrame(ui::Rect(80, 20, width - 160, 44));
    navRightButton()->setFrame(ui::Rect(width - 65, 20, 65, 44));
}

void LoginViewController::viewWillDisappear(bool animated) {
    CustomViewController::viewWillDisappear(animated);
    view()->endEditing(false);
}

void LoginViewController::touchesBegan(const std::vector<ui::Touch>& touches) {
    view()->endEditing(false);
    CustomViewController::touchesBegan(touches);
}

void LoginViewController::setFocusImages(int tag, bool focused) {
    if (tag == kContactTag) {
        contactView->setImage(ui::Image::named(focused ? "iconfont-zhanghao01 (2)" : "iconfont-zhanghao01"));
        imageView1->setImage(boxImage(focused ? "top_red_04" : "top_gray_04"));
    } else if (tag == kPasswordTag) {
        passwordView->setImage(ui::Image::named(focused ? "iconfont-mima (2)" : "iconfont-mima"));
        imageView2->setImage(boxImage(focused ? "low_red_08" : "low_gray_08"));
    }
    lineImage->setImage(ui::Image::named(focused ? "line_red_07" : "line_dym_04"));
}

void LoginViewController::textFieldDidBeginEditing(ui::TextField& field) { setFocusImages(field.tag(), true); }

void LoginViewController::textFieldDidEndEditing(ui::TextField& field) { setFocusImages(field.tag(), false); }

void LoginViewController::loginAction() {
    if (auto window = keyWindow()) window->endEditing(false);
    if (NSStringExtension::isBlankString(contactField->text()) || NSStringExtension::isBlankString(passwordField->text())) {
        UIViewControllerHUD::showHint(*this, "用户名或者密码不能为空");
        return;
    }
    const std::string username = contactField->text();
    const std::string passwd = HttpEncryptHelper::createMD5(passwordField->text());
    UIViewControllerHUD::showHudInView(*this, view(), "登录中");
    std::weak_ptr<ui::ViewController> weak = self();
    QBHttpManager::getUserLoginWithUsername(base::Value(username), base::Value(passwd),
                                            [weak](const base::Value& reply, const auto& error) {
                                                auto me = std::static_pointer_cast<LoginViewController>(weak.lock());
                                                if (me) me->handleLoginReply(reply, error.has_value());
                                            });
}

void LoginViewController::handleLoginReply(const base::Value& reply, bool failed) {
    if (failed || !Utils::isVerityTokenValid(reply)) {
        UIViewControllerHUD::hideHud(*this);
        toast("系统正忙，请稍后再试");
        return;
    }
    if (account::statusIsOne(reply)) {
        if (UserManager::storeLoginReply(reply)) {
            getUserinfo();
            return;
        }
        // A success without a usable user id cannot be signed in: treat it as the service failing.
        UIViewControllerHUD::hideHud(*this);
        toast("系统正忙，请稍后再试");
        return;
    }
    UIViewControllerHUD::hideHud(*this);
    toast(messageOf(reply));
}

void LoginViewController::getUserinfo() {
    std::weak_ptr<ui::ViewController> weak = self();
    QBHttpManager::getUserInfoWithUid(base::Value(UserManager::getUid()), [weak](const base::Value& reply, const auto& error) {
        auto me = std::static_pointer_cast<LoginViewController>(weak.lock());
        if (!error && UserManager::storeUserInfoReply(reply)) {
            if (me) me->dismissWithSession();
            return;
        }
        if (!me) return;
        toast(messageOf(reply));
        UIViewControllerHUD::hideHud(*me);
    });
}

void LoginViewController::dismissWithSession() {
    onClickButtonDis();
    UIViewControllerHUD::hideHud(*this);
}

void LoginViewController::onClickButtonDis() {
    ui::Device::current().setOrientation(ui::DeviceOrientationPortrait);
    if (auto nav = navigationController())
        nav->dismissViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
}

void LoginViewController::registerAction() {}

void LoginViewController::forgetButtonAction() {}

void registerAccountScreens() {
    AppRegistry::setScreen(AppScreen::Login, [](const base::Value&) { return std::make_shared<LoginViewController>(); });
}
