/*
 * Builds the registration form and submits it. viewDidLoad lays out five label and field rows and
 * hands the number field to a PhoneVerification flow, which owns the area button, the code button
 * and the area list; a touch outside the controls hides that list and ends editing. Confirm checks
 * the fields through account::registrationRefusal, shows a HUD and posts the request with the
 * chosen area. handleRegistReply then checks the signed reply, stores the login, fetches the user
 * record and finally dismisses the navigation controller. The agree button switches the confirm
 * button on and off.
 */
#include "account/QBRegistViewController.h"

#include "account/AccountControls.h"
#include "account/AccountReplies.h"
#include "account/Utils.h"
#include "app/AppRegistry.h"
#include "app/Buttons.h"
#include "app/UIViewControllerHUD.h"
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
// Row n sits at kRowTop + n × (kRowHeight + kRowGap), so the five rows start at 80, 134, 188, 242
// and 296.
constexpr double kRowTop = 80, kRowHeight = 44, kRowGap = 10, kLabelWidth = 90;
} // namespace

QBRegistViewController::QBRegistViewController() = default;
QBRegistViewController::~QBRegistViewController() = default;

void QBRegistViewController::viewDidLoad() {
    CustomViewController::viewDidLoad();
    auto root = view();
    const double width = ui::Screen::mainScreen().width();
    const double height = ui::Screen::mainScreen().height();
    root->setBackgroundColor(ui::Color::rgb(244, 244, 244));
    navTitle()->setText("新用户注册");

    struct Row {
        const char* label;
        const char* placeholder;
        bool secure;
    } rows[] = {{"手机号：", "请输入手机号", false},
                {"验证码：", "请输入验证码", false},
                {"输入昵称：", "请输入昵称", false},
                {"输入密码：", "请输入密码", true},
                {"确认密码：", "请输入密码", true}};
    // The fields are filled in rows[] order: index 0 is the number, 1 the code, 2 the nickname,
    // and 3 and 4 the two passwords. The assignments below rely on that order.
    std::shared_ptr<ui::TextField> fields[5];
    for (int i = 0; i < 5; ++i) {
        const double top = kRowTop + i * (kRowHeight + kRowGap);
        auto label = ui::View::make<ui::Label>(ui::Rect(10, top, kLabelWidth, kRowHeight));
        label->setText(rows[i].label);
        label->setFont(ui::Font::system(16));
        root->addSubview(label);
        auto field = ui::View::make<ui::TextField>(ui::Rect(10 + kLabelWidth, top, width - 20 - kLabelWidth, kRowHeight));
        field->setPlaceholder(rows[i].placeholder);
        field->setSecureTextEntry(rows[i].secure);
        field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
        field->setBackgroundColor(ui::Color::white());
        root->addSubview(field);
        fields[i] = field;
    }
    tfMoblie = fields[0];
    tfCode = fields[1];
    tfNickname = fields[2];
    tfPwd = fields[3];
    tfConfirmPwd = fields[4];
    tfMoblie->setKeyboardType(ui::KeyboardType::PhonePad);

    // The area button stands between the label and the number field; the code button right of the code field.
    const double areaX = 10 + kLabelWidth;
    // The number and code fields are narrowed after the loop to leave room for the flow's buttons.
    // On a 375-wide screen the area button spans 100 to 160, the number field 165 to 365, the code
    // field 100 to 255 and the code button 265 to 365.
    tfMoblie->setFrame(ui::Rect(areaX + 65, kRowTop, width - areaX - 75, kRowHeight));
    tfCode->setFrame(ui::Rect(areaX, kRowTop + kRowHeight + kRowGap, width - areaX - 120, kRowHeight));
    phoneFlow = std::make_shared<account::PhoneVerification>(account::PhoneScreen::Registration, *this, tfMoblie);
    phoneFlow->build(ui::Rect(areaX, kRowTop, 60, kRowHeight), 60, 44,
                     ui::Rect(width - 110, kRowTop + kRowHeight + kRowGap, 100, kRowHeight));
    // The flow's buttons are styled and added only after build() has run with their frames.
    phoneFlow->btnCode->titleLabel()->setFont(ui::Font::system(15));
    root->addSubview(phoneFlow->btnPhone);
    root->addSubview(phoneFlow->btnCode);

    btnConfirm = ui::Button::withType(ui::ButtonType::Custom);
    btnConfirm->setFrame(ui::Rect(20, height - 64, width - 40, 44));
    btnConfirm->setTitle("确认注册", ui::ControlStateNormal);
    btnConfirm->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    btnConfirm->setTitleColor(ui::Color::lightGray(), ui::ControlStateHighlighted);
    btnConfirm->setBackgroundColor(kAccent);
    btnConfirm->layer().cornerRadius = 5;
    btnConfirm->addTarget(this, &QBRegistViewController::onClickButtonConfirm, ui::ControlEventTouchUpInside);
    root->addSubview(btnConfirm);

    // The agree button takes the left third and the agreement link the right two thirds of a strip
    // 40 points above the confirm button.
    btnAgree = account::makeAgreeButton(ui::Rect(0, height - 104, width / 3, 30));
    btnAgree->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    btnAgree->addTarget(this, &QBRegistViewController::onClickButtonAgree, ui::ControlEventTouchUpInside);
    root->addSubview(btnAgree);
    auto link = account::makeAgreementLink(ui::Rect(width / 3, height - 104, width * 2 / 3, 30));
    // The cast picks the overload without parameters, which pushes the user rules screen. The
    // overload taking a Control forwards to the code button instead.
    link->addTarget(this, static_cast<void (QBRegistViewController::*)()>(&QBRegistViewController::onClickButtonRegist),
                    ui::ControlEventTouchUpInside);
    root->addSubview(link);

    // The list opens over the area button, above every other control.
    root->addSubview(phoneFlow->phoneSelectView);
}

void QBRegistViewController::touchesBegan(const std::vector<ui::Touch>& touches) {
    // The area list is hidden before editing ends, so one tap outside closes both.
    phoneFlow->hideList();
    regisinResponser();
    CustomViewController::touchesBegan(touches);
}

void QBRegistViewController::regisinResponser() { view()->endEditing(false); }

void QBRegistViewController::onClickButtonRegist() {
    auto rules = AppRegistry::makeScreen(AppScreen::UserRules);
    if (auto nav = navigationController(); nav && rules) nav->pushViewController(rules, true);
}

void QBRegistViewController::onClickButtonAgree(ui::Control&) {
    const bool ticked = btnAgree->isSelected();
    // Flips the tick and keeps confirm in step with it. Ticking enables confirm with the accent
    // colour; unticking disables it and greys it out.
    btnConfirm->setEnabled(!ticked);
    btnConfirm->setBackgroundColor(ticked ? ui::Color::lightGray() : kAccent);
    btnAgree->setSelected(!ticked);
}

void QBRegistViewController::onClickButtonConfirm(ui::Control&) {
    const std::string number = tfMoblie->text(), code = tfCode->text(), nickname = tfNickname->text();
    const std::string pwd = tfPwd->text(), confirmPwd = tfConfirmPwd->text();
    const std::string refusal = account::registrationRefusal(number, code, nickname, pwd, confirmPwd);
    // A non-empty refusal is the message for the first failing field, and nothing is sent then.
    if (!refusal.empty()) return toast(refusal);
    UIViewControllerHUD::showHudInView(*this, account::keyWindow(), "正在注册");
    // The callback holds only a weak reference, so a reply that arrives after the screen is gone
    // is dropped.
    std::weak_ptr<ui::ViewController> weak = self();
    QBHttpManager::getUserRegistWithNickname(base::Value(nickname), base::Value(pwd), base::Value(confirmPwd),
                                             base::Value(phoneFlow->selectArea), base::Value(number), base::Value(code),
                                             [weak](const base::Value& reply, const auto&) {
        if (auto me = std::static_pointer_cast<QBRegistViewController>(weak.lock())) me->handleRegistReply(reply);
    });
}

void QBRegistViewController::handleRegistReply(const base::Value& reply) {
    // The checks run in a fixed order, and each failure ends in a toast. A reply without
    // verity_token shows the server message, a token that does not match shows the busy text, and
    // a status other than one shows the server message.
    UIViewControllerHUD::hideHud(*this);
    if (!base::hasMember(reply, "verity_token")) return toast(messageOf(reply));
    if (!Utils::isVerityTokenValid(reply)) return toast("系统正忙，请稍后再试");
    if (!account::statusIsOne(reply)) return toast(messageOf(reply));
    // A success without a usable user id cannot sign anyone in.
    if (!UserManager::storeLoginReply(reply)) return toast("系统正忙，请稍后再试");
    // The success message is shown before the user record is fetched with the uid just stored. A
    // failed fetch or store toasts the info message and leaves the screen open.
    toast(messageOf(reply));
    std::weak_ptr<ui::ViewController> weak = self();
    QBHttpManager::getUserInfoWithUid(base::Value(UserManager::getUid()), [weak](const base::Value& info, const auto& error) {
        if (error || !UserManager::storeUserInfoReply(info)) return toast(messageOf(info));
        // Half a second after the record is stored, the navigation controller is dismissed,
        // closing the login flow, but only if the screen still exists.
        base::RunLoop::main().performAfterDelay(nullptr, "closeLogin", 0.5, [weak] {
            if (auto me = weak.lock())
                if (auto nav = me->navigationController()) nav->dismissViewControllerAnimated(true);
        });
    });
}
