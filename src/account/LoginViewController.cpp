/*
 * Builds the sign-in form and drives two paths to a session. Password login sends the account name
 * and an MD5 of the password, stores the login reply through UserManager, fetches the user's info
 * and dismisses the screen. QQ login authorizes with the open interface, keeps the openid and
 * nickname, and asks the service for a third-party login. An account that already has a password
 * is signed in directly, and one without is sent to QBSetNameController. Each network callback
 * holds a weak reference and leaves the screen alone if it has gone.
 */
#include "account/LoginViewController.h"

#include "account/AccountReplies.h"
#include "account/QBModelThirdLogin.h"
#include "account/QBPwdGetbackController.h"
#include "account/QBRegistViewController.h"
#include "account/QBSetNameController.h"
#include "account/Utils.h"
#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/AppRegistry.h"
#include "app/ContentManager.h"
#include "app/NSStringExtension.h"
#include "app/UIViewControllerHUD.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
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

// The tags tell the two fields apart in the shared focus callbacks, which switch on them in
// setFocusImages.
constexpr int kContactTag = 100;
constexpr int kPasswordTag = 200;
// kSide is the outer margin; kBoxHeight is the height of each input box and of the login button.
constexpr double kSide = 20, kBoxHeight = 44;

// The image stretches with top and left insets of 30, so those edges keep their shape when the box
// is widened to the screen.
ui::Image boxImage(const std::string& name) { return ui::Image::named(name).resizable(ui::EdgeInsets{30, 30, 0, 0}); }

// Setup shared by both fields; the caller sets the frame and the delegate afterwards.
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
    // Targets already set on this controller for the back tap are removed first, so the tap runs
    // only onClickButtonDis, which dismisses the modal screen.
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
    // Content starts under the 64-point navigation bar plus one margin, which is 84.
    const double top = 64 + kSide;

    imageView1 = ui::View::make<ui::ImageView>(ui::Rect(kSide, top, boxWidth, kBoxHeight));
    imageView1->setImage(boxImage("top_gray_04"));
    imageView1->setUserInteractionEnabled(true);
    imageView2 = ui::View::make<ui::ImageView>(ui::Rect(kSide, top + kBoxHeight, boxWidth, kBoxHeight));
    imageView2->setImage(boxImage("low_gray_08"));
    imageView2->setUserInteractionEnabled(true);
    // The 1-point line straddles the seam between the two boxes, starting half a point above the
    // bottom of the first one.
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
    // Fields start at 44, past the 12-point inset and the 20-point icon, and stop 8 points short
    // of the right edge, hence boxWidth minus 52.
    contactField->setFrame(ui::Rect(44, 0, boxWidth - 52, kBoxHeight));
    contactField->setDelegate(this);
    passwordField = makeField(kPasswordTag, "请输入密码", true);
    passwordField->setFrame(ui::Rect(44, 0, boxWidth - 52, kBoxHeight));
    passwordField->setDelegate(this);
    imageView1->addSubview(contactField);
    imageView2->addSubview(passwordField);

    // The forget link sits one margin below the two boxes; with a top of 84 that is 84 + 88 + 20 =
    // 192.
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
    // The login button is pinned one margin above the bottom of the screen, not placed under the
    // form.
    loginButton->setFrame(ui::Rect(kSide, height - kSide - kBoxHeight, boxWidth, kBoxHeight));
    loginButton->setBackgroundImage(ui::Image::named("btnBackground"), ui::ControlStateNormal);
    loginButton->setTitle("登录", ui::ControlStateNormal);
    loginButton->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    loginButton->setTitleColor(ui::Color::lightGray(), ui::ControlStateHighlighted);
    loginButton->addTarget(this, &LoginViewController::loginAction, ui::ControlEventTouchUpInside);
    root->addSubview(loginButton);

    // The QQ row is built only when the mqq scheme can be opened; otherwise permissions stays
    // empty and qqLoginButton stays null. Its top is the forget link's bottom (its top plus 20)
    // plus one margin.
    if (ui::Application::shared().canOpenURL("mqq://")) buildQQRow(forgetTop + 20 + kSide);
}

void LoginViewController::buildQQRow(double top) {
    // qqLoginAction passes these permissions to authorize.
    permissions = {"get_info", "get_user_info", "get_simple_userinfo"};
    auto root = view();
    const double width = ui::Screen::mainScreen().width();
    // The label is 100 points wide and centred, and the two lines fill the space on each side. On
    // a 375-point screen the label starts at 137.5, and each line is 117.5 long: one runs from 20
    // to 137.5, the other from 237.5 to 355.
    auto label = ui::View::make<ui::Label>(ui::Rect((width - 100) / 2, top, 100, 20));
    label->setText("其他登录方式");
    label->setFont(ui::Font::system(12));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(ui::Color::rgb(153, 153, 153));
    root->addSubview(label);
    for (double x : {kSide, (width + 100) / 2}) {
        auto line = ui::View::make(ui::Rect(x, top + 10, (width - 100) / 2 - kSide, 0.5));
        line->setBackgroundColor(ui::Color::rgb(204, 204, 204));
        root->addSubview(line);
    }
    // The 40-point icon is centred one margin plus 20 below the label's top; a tap gesture on this
    // image, not a button, starts QQ sign-in.
    qqLoginButton = ui::View::make<ui::ImageView>(ui::Rect((width - 40) / 2, top + 20 + kSide, 40, 40));
    qqLoginButton->setImage(ui::Image::named("iconfont-qq"));
    qqLoginButton->setUserInteractionEnabled(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &LoginViewController::qqLoginAction);
    qqLoginButton->addGestureRecognizer(tap);
    root->addSubview(qqLoginButton);
}

// After every layout the bar, title and right button are refitted to the view's current width, so
// they follow any change in width.
void LoginViewController::viewDidLayoutSubviews() {
    CustomViewController::viewDidLayoutSubviews();
    const double width = view()->bounds().size.width;
    navView()->setFrame(ui::Rect(0, 0, width, 64));
    navTitle()->setFrame(ui::Rect(80, 20, width - 160, 44));
    navRightButton()->setFrame(ui::Rect(width - 65, 20, 65, 44));
}

void LoginViewController::viewWillDisappear(bool animated) {
    CustomViewController::viewWillDisappear(animated);
    // Closes the keyboard so that editing does not carry on after the screen leaves.
    view()->endEditing(false);
}

void LoginViewController::touchesBegan(const std::vector<ui::Touch>& touches) {
    view()->endEditing(false);
    CustomViewController::touchesBegan(touches);
}

// Focus swaps the focused field's icon and box to their red images and restores the grey ones when
// editing ends. The separator line is switched for either tag, and for any other tag only the line
// changes.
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
    // Editing ends on the whole key window, so the keyboard closes before the check or its hint.
    if (auto window = keyWindow()) window->endEditing(false);
    // Either field blank stops here with a hint; otherwise the texts are read again as typed for
    // sending.
    if (NSStringExtension::isBlankString(contactField->text()) || NSStringExtension::isBlankString(passwordField->text())) {
        UIViewControllerHUD::showHint(*this, "用户名或者密码不能为空");
        return;
    }
    const std::string username = contactField->text();
    const std::string passwd = HttpEncryptHelper::createMD5(passwordField->text());
    UIViewControllerHUD::showHudInView(*this, view(), "登录中");
    // With only a weak reference, a reply that arrives after the screen is gone is dropped.
    std::weak_ptr<ui::ViewController> weak = self();
    QBHttpManager::getUserLoginWithUsername(base::Value(username), base::Value(passwd),
                                            [weak](const base::Value& reply, const auto& error) {
                                                auto me = std::static_pointer_cast<LoginViewController>(weak.lock());
                                                if (me) me->handleLoginReply(reply, error.has_value());
                                            });
}

void LoginViewController::handleLoginReply(const base::Value& reply, bool failed) {
    // A transport error or a reply that fails the token check both give the busy message. Every
    // branch hides the HUD except the one that goes on to fetch the user's info, which leaves it
    // up for that request.
    if (failed || !Utils::isVerityTokenValid(reply)) {
        UIViewControllerHUD::hideHud(*this);
        toast("系统正忙，请稍后再试");
        return;
    }
    // Status one means the service accepted the credentials. storeLoginReply must also succeed
    // before the info request, which sends the uid taken from UserManager.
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
    // Any other status shows the service's own message.
    toast(messageOf(reply));
}

void LoginViewController::getUserinfo() {
    std::weak_ptr<ui::ViewController> weak = self();
    // The info is stored even if the screen has gone; only the dismissal, the toast and the HUD
    // need the screen.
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

// Dismisses first, then hides the HUD on this screen.
void LoginViewController::dismissWithSession() {
    onClickButtonDis();
    UIViewControllerHUD::hideHud(*this);
}

// Forces portrait before leaving. Inside a navigation controller the dismissal goes through it;
// otherwise this controller dismisses itself.
void LoginViewController::onClickButtonDis() {
    ui::Device::current().setOrientation(ui::DeviceOrientationPortrait);
    if (auto nav = navigationController())
        nav->dismissViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
}

// This and forgetButtonAction push onto the navigation controller and do nothing without one.
void LoginViewController::registerAction() {
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<QBRegistViewController>(), true);
}

void LoginViewController::forgetButtonAction() {
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<QBPwdGetbackController>(), true);
}

// --- QQ sign-in

void LoginViewController::qqLoginAction() {
    // Each tap makes a new QQAuth with the app id from settings and this screen as delegate, and
    // keeps it in tencentOAuth for the rest of the authorization.
    tencentOAuth = kits::QQAuth::make(AppSettings::get("QUIBRA_QQ_APP_ID"), this);
    tencentOAuth->authorize(permissions, false);
}

void LoginViewController::qqDidLogin(kits::QQAuth& auth) {
    // Without an access token nothing happens. Otherwise the info request starts and the openid is
    // kept for getUserInfoResponse, which sends it to the service.
    if (auth.accessToken().empty()) return;
    auth.getUserInfo();
    openid = auth.openId();
}

void LoginViewController::qqDidNotLogin(kits::QQAuth&, bool cancelled) {
    // A cancelled authorization is silent; only other failures show a toast.
    if (!cancelled) toast("登录失败");
}

void LoginViewController::qqDidNotNetWork(kits::QQAuth&) { toast("无网络连接，请设置网络"); }

void LoginViewController::getUserInfoResponse(kits::QQAuth&, const base::Value& reply) {
    UIViewControllerHUD::showHudInView(*this, view(), "登录中");
    const base::Value nickname = base::member(reply, "nickname");
    // The nickname and openid are captured by value, so the retry can resend the same pair after
    // this call has returned.
    const base::Value qqOpenId(openid);
    std::weak_ptr<ui::ViewController> weak = self();
    auto hide = [weak] {
        if (auto me = weak.lock()) UIViewControllerHUD::hideHud(*me);
    };
    QBHttpManager::getUserThirdLogin(nickname, qqOpenId, [weak, hide, nickname, qqOpenId](const base::Value& reply, const auto& error) {
        // A transport error or a reply that is not an object only hides the HUD.
        if (error || !reply.is_object()) return hide();
        // finish handles both the first reply and the retry's; an object answer goes to
        // setUserDic, which takes charge of the HUD from there.
        auto finish = [weak, hide](const base::Value& answer, const auto& err) {
            if (err || !answer.is_object()) return hide();
            if (auto me = std::static_pointer_cast<LoginViewController>(weak.lock())) me->setUserDic(answer);
        };
        // The service asks for one identical retry with code 110.
        if (base::intValue(base::member(reply, "code")) == 110)
            QBHttpManager::getUserThirdLogin(nickname, qqOpenId, finish);
        else
            finish(reply, error);
    });
}

// is_password decides the path. With "1" the user's info is fetched, stored and the screen
// dismissed, and the HUD is hidden once the dismissal completes. With "0" the user goes to name
// setup, and any other value shows the service's message.
void LoginViewController::setUserDic(const base::Value& reply) {
    if (reply.is_null()) return;
    auto model = QBModelThirdLogin::parseJsonWithDictionary(reply);
    if (model->is_password == "1") {
        std::weak_ptr<ui::ViewController> weak = self();
        // This request uses the uid from the third-party reply, not one already stored.
        QBHttpManager::getUserInfoWithUid(base::Value(model->uid), [weak](const base::Value& info, const auto& error) {
            if (!error && UserManager::storeUserInfoReply(info)) {
                ui::Device::current().setOrientation(ui::DeviceOrientationPortrait);
                auto me = weak.lock();
                if (!me) return;
                auto nav = me->navigationController();
                auto done = [weak] {
                    if (auto vc = weak.lock()) UIViewControllerHUD::hideHud(*vc);
                };
                if (nav)
                    nav->dismissViewControllerAnimated(true, done);
                else
                    me->dismissViewControllerAnimated(true, done);
                return;
            }
            // A failed fetch or store hides the HUD if the screen is still there, then shows the
            // reply's message.
            if (auto me = weak.lock()) UIViewControllerHUD::hideHud(*me);
            toast(messageOf(info));
        });
        return;
    }
    // The HUD is hidden before either of the remaining branches.
    UIViewControllerHUD::hideHud(*this);
    if (model->is_password == "0")
        setAccountInfoWithThirdLoginModel(model);
    else
        toast(messageOf(reply));
}

void LoginViewController::setAccountInfoWithThirdLoginModel(const std::shared_ptr<QBModelThirdLogin>& model) {
    auto setName = std::make_shared<QBSetNameController>();
    // The model is given to QBSetNameController before it is pushed.
    setName->getThirdLoginInfoWithModel(model);
    if (auto nav = navigationController()) nav->pushViewController(setName, true);
}

void registerAccountScreens() {
    // The factory ignores its argument and builds a new login screen on each call.
    AppRegistry::setScreen(AppScreen::Login, [](const base::Value&) { return std::make_shared<LoginViewController>(); });
}
