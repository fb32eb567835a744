/*
 * Finishes a third-party login account by collecting a nickname, a login name and a password. The
 * model passed in through getThirdLoginInfoWithModel prefills and locks the fields it already
 * holds, so it must be set before the view loads. Confirm validates the fields locally and may ask
 * the server to check the nickname. It then either updates the password or binds a login name. A
 * status of one leads to getUserInfo, which stores the record and dismisses the navigation
 * controller. The close button removes the stored user info instead.
 */
#include "account/QBSetNameController.h"

#include "account/AccountControls.h"
#include "account/AccountReplies.h"
#include "account/QBModelThirdLogin.h"
#include "app/AppRegistry.h"
#include "app/NSStringExtension.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "service/QBHttpManager.h"
#include "service/UserManager.h"

using account::messageOf;
using account::toast;

namespace {
const ui::Color kAccent = ui::Color::rgb(255, 55, 27);

// Set: not missing, not null, not empty.
bool isSet(const std::string& text) { return !text.empty(); }
} // namespace

QBSetNameController::QBSetNameController() = default;
QBSetNameController::~QBSetNameController() = default;

void QBSetNameController::getThirdLoginInfoWithModel(const std::shared_ptr<QBModelThirdLogin>& model) { loginModel = model; }

// Every field is full-width and 44 high, with a thin grey border, a centred 90-wide caption as its
// always-visible left view and a Done return key. This controller is the delegate, so Done
// dismisses the keyboard. The field is added to the view before it is returned.
std::shared_ptr<ui::TextField> QBSetNameController::makeField(double top, const std::string& label,
                                                              const std::string& placeholder) {
    auto field = ui::View::make<ui::TextField>(ui::Rect(0, top, ui::Screen::mainScreen().width(), 44));
    field->setPlaceholder(placeholder);
    field->setFont(ui::Font::system(15));
    field->setBorderStyle(ui::TextBorderStyle::Line);
    field->layer().borderColor = ui::Color::rgb(221, 221, 221);
    field->layer().borderWidth = 0.5;
    auto left = ui::View::make<ui::Label>(ui::Rect(0, 0, 90, 44));
    left->setText(label);
    left->setTextAlignment(ui::TextAlignment::Center);
    left->setFont(ui::Font::system(15));
    field->setLeftView(left);
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    field->setReturnKeyType(ui::ReturnKeyType::Done);
    field->setDelegate(this);
    view()->addSubview(field);
    return field;
}

void QBSetNameController::viewDidLoad() {
    CustomViewController::viewDidLoad();
    auto root = view();
    const double width = ui::Screen::mainScreen().width();
    const double height = ui::Screen::mainScreen().height();
    root->setBackgroundColor(ui::Color::rgb(244, 244, 244));
    navTitle()->setText("设置昵称");
    navRightButton()->setImage(ui::Image::named("navClose"), ui::ControlStateNormal);
    navRightButton()->addTarget(this, &QBSetNameController::onClickButton, ui::ControlEventTouchUpInside);
    // An empty image clears the left navigation button, leaving the close button on the right as
    // the way out.
    navLeftButton()->setImage(ui::Image(), ui::ControlStateNormal);

    labTip = ui::View::make<ui::Label>(ui::Rect(20, 74, width - 40, 30));
    labTip->setText("建议您填写自己喜欢的昵称!");
    labTip->setFont(ui::Font::system(14));
    labTip->setTextColor(ui::Color::rgb(153, 153, 153));
    root->addSubview(labTip);

    // Each field sits 54 below the last (44 high plus a 10 gap), so they start at 114, 168, 222
    // and 276.
    double top = 114;
    tfNickname = makeField(top, "您的昵称", "4~15位 (字符,允许特殊字符)");
    tfUsername = makeField(top += 54, "登录账号", "6~15位 (仅限字母和数字)");
    tfPwd = makeField(top += 54, "输入密码", "8~14位 (允许特殊字符)");
    tfPwd->setSecureTextEntry(true);
    tfConfirmPwd = makeField(top += 54, "确认密码", "8~14位 (允许特殊字符)");
    tfConfirmPwd->setSecureTextEntry(true);
    labAccount = ui::View::make<ui::Label>();
    labPwd = ui::View::make<ui::Label>();

    // A value the login already carries is shown and locked. With no model, every field stays
    // editable.
    if (loginModel && isSet(loginModel->nickname)) {
        tfNickname->setText(loginModel->nickname);
        tfNickname->setEnabled(false);
    }
    if (loginModel && isSet(loginModel->username)) {
        tfUsername->setText(loginModel->username);
        tfUsername->setEnabled(false);
    }

    btnConfirm = ui::Button::withType(ui::ButtonType::Custom);
    btnConfirm->setFrame(ui::Rect(20, height - 64, width - 40, 44));
    btnConfirm->setTitle("确认", ui::ControlStateNormal);
    btnConfirm->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    btnConfirm->setBackgroundColor(kAccent);
    btnConfirm->layer().cornerRadius = 5;
    btnConfirm->addTarget(this, &QBSetNameController::onClickButtonConfirm, ui::ControlEventTouchUpInside);
    root->addSubview(btnConfirm);

    // The agree button (60 wide) and the left-aligned link share a row 40 points above confirm,
    // which starts enabled with the accent colour.
    btnAgree = account::makeAgreeButton(ui::Rect(20, height - 104, 60, 30));
    btnAgree->addTarget(this, &QBSetNameController::onClickButtonAgree, ui::ControlEventTouchUpInside);
    root->addSubview(btnAgree);

    auto link = account::makeAgreementLink(ui::Rect(80, height - 104, width - 100, 30));
    link->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    link->addTarget(this, &QBSetNameController::onClickButtonRegist, ui::ControlEventTouchUpInside);
    root->addSubview(link);
}

void QBSetNameController::touchesBegan(const std::vector<ui::Touch>& touches) {
    view()->endEditing(false);
    CustomViewController::touchesBegan(touches);
}

bool QBSetNameController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

// Unticking disables confirm and greys it out; ticking enables it again with the accent colour.
void QBSetNameController::onClickButtonAgree(ui::Control& sender) {
    if (btnAgree->isSelected()) {
        btnConfirm->setEnabled(false);
        btnConfirm->setBackgroundColor(ui::Color::lightGray());
        btnAgree->setSelected(false);
    } else {
        btnConfirm->setEnabled(true);
        btnConfirm->setBackgroundColor(kAccent);
        btnAgree->setSelected(true);
    }
}

void QBSetNameController::onClickButtonRegist() {
    auto rules = AppRegistry::makeScreen(AppScreen::UserRules);
    if (auto nav = navigationController(); nav && rules) nav->pushViewController(rules, true);
}

void QBSetNameController::onClickButtonConfirm() {
    const std::string nickname = tfNickname->text();
    const std::string name = tfUsername->text();
    const std::string pwd = tfPwd->text();
    const std::string confirmPwd = tfConfirmPwd->text();
    // The first failing check wins. With a nickname but a blank login name, the toast is the
    // login-name text even if the passwords differ. The passwords are compared exactly, and only
    // after both are non-blank.
    const char* refusal = NSStringExtension::isBlankString(nickname)     ? "昵称不能为空"
                          : NSStringExtension::isBlankString(name)       ? "登录账号不能为空"
                          : NSStringExtension::isBlankString(pwd)        ? "设置密码不能为空"
                          : NSStringExtension::isBlankString(confirmPwd) ? "确认密码不能为空"
                          : pwd != confirmPwd                            ? "两次输入的密码不同"
                                                                         : nullptr;
    if (refusal) return toast(refusal);
    // When the model's is_nickname is exactly "1", the server nickname check is skipped and
    // completion starts at once.
    if (loginModel->is_nickname == "1") return completeAccount(name, pwd, confirmPwd);
    showIndicatorView();
    std::weak_ptr<ui::ViewController> weak = self();
    // The typed login name and passwords are captured by value, so completion uses what was on
    // screen at the tap. On failure the indicator is hidden and the server message shown; on
    // success the indicator stays up through completion.
    QBHttpManager::postUserChecknickname(base::Value(nickname), base::Value(loginModel->uid),
                                         [weak, name, pwd, confirmPwd](const base::Value& reply, const auto& error) {
        auto me = std::static_pointer_cast<QBSetNameController>(weak.lock());
        if (!me) return;
        if (!account::succeeded(reply, error)) {
            me->hideIndicatorView();
            return toast(messageOf(reply));
        }
        me->completeAccount(name, pwd, confirmPwd);
    });
}

// A model that already has a username only gets its password set. Otherwise the typed login name
// is bound together with the password.
void QBSetNameController::completeAccount(const std::string& name, const std::string& pwd, const std::string& confirmPwd) {
    if (isSet(loginModel->username))
        setUpdateUserPassword(pwd, confirmPwd);
    else
        setBindUserName(name, pwd, confirmPwd);
}

void QBSetNameController::setUpdateUserPassword(const std::string& pwd, const std::string& confirmPwd) {
    showIndicatorView();
    std::weak_ptr<ui::ViewController> weak = self();
    QBHttpManager::postUpdateUserpwdWithUid(base::Value(loginModel->uid), base::Value(pwd), base::Value(confirmPwd),
                                            [weak](const base::Value& reply, const auto& error) {
        if (auto me = std::static_pointer_cast<QBSetNameController>(weak.lock())) me->handleCompletion(reply, error.has_value());
    });
}

void QBSetNameController::setBindUserName(const std::string& name, const std::string& pwd, const std::string& confirmPwd) {
    showIndicatorView();
    std::weak_ptr<ui::ViewController> weak = self();
    QBHttpManager::postBindUserNameAndUid(base::Value(loginModel->uid), base::Value(name), base::Value(pwd),
                                          base::Value(confirmPwd), [weak](const base::Value& reply, const auto& error) {
        if (auto me = std::static_pointer_cast<QBSetNameController>(weak.lock())) me->handleCompletion(reply, error.has_value());
    });
}

// Success needs no transport error and a status of one. Only then does the indicator stay visible
// while the user record is fetched.
void QBSetNameController::handleCompletion(const base::Value& reply, bool failed) {
    if (!failed && account::statusIsOne(reply)) return getUserInfo();
    hideIndicatorView();
    toast(messageOf(reply));
}

void QBSetNameController::getUserInfo() {
    std::weak_ptr<ui::ViewController> weak = self();
    // The record is stored before the controller is looked up, so it is kept even if the screen
    // has gone. On success the navigation controller is dismissed, and the indicator is hidden
    // only once the dismissal completes. On failure the indicator is hidden and the message shown.
    QBHttpManager::getUserInfoWithUid(base::Value(loginModel->uid), [weak](const base::Value& reply, const auto& error) {
        auto me = std::static_pointer_cast<QBSetNameController>(weak.lock());
        if (!error && UserManager::storeUserInfoReply(reply)) {
            if (!me) return;
            if (auto nav = me->navigationController())
                nav->dismissViewControllerAnimated(true, [weak] {
                    if (auto vc = std::static_pointer_cast<QBSetNameController>(weak.lock())) vc->hideIndicatorView();
                });
            return;
        }
        if (me) me->hideIndicatorView();
        toast(messageOf(reply));
    });
}

// Closing removes the user info UserManager holds, then dismisses the whole flow.
void QBSetNameController::onClickButton() {
    UserManager::removeUserInfoMation();
    if (auto nav = navigationController()) nav->dismissViewControllerAnimated(true);
}
