/*
 * Builds the phone binding screen and sends the binding request. A PhoneVerification flow in
 * Binding mode supplies the area button, its drop-down list and the code button, and reads the
 * number from tfMobile whenever it needs it. The bottom button runs toValidation, which checks the
 * number and SMS code and sends them with bindPassword. On success the screen pops itself.
 */
#include "account/PhoneValidationVC.h"

#include "account/AccountReplies.h"
#include "app/AppSettings.h"
#include "app/Buttons.h"
#include "platform/base/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "service/QBHttpManager.h"

using account::messageOf;
using account::toast;

PhoneValidationVC::PhoneValidationVC() = default;
PhoneValidationVC::~PhoneValidationVC() { base::log("PhoneValidationVC dealloc"); }

// Read from AppSettings on every call, so a stored value replaces the built-in default.
std::string PhoneValidationVC::bindPassword() { return AppSettings::get("QUIBRA_BIND_PASSWD", "20160"); }

void PhoneValidationVC::viewDidLoad() {
    CustomViewController::viewDidLoad();
    auto root = view();
    const double width = ui::Screen::mainScreen().width();
    const double height = ui::Screen::mainScreen().height();
    root->setBackgroundColor(ui::Color::white());
    navTitle()->setText("手机绑定");

    auto mobileLabel = ui::View::make<ui::Label>(ui::Rect(10, 80, 60, 40));
    mobileLabel->setText("手机号:");
    mobileLabel->setFont(ui::Font::system(16));
    mobileLabel->setTextAlignment(ui::TextAlignment::Center);
    root->addSubview(mobileLabel);
    tfMobile = ui::View::make<ui::TextField>(ui::Rect(140, 80, width - 150, 40));
    tfMobile->setPlaceholder("请填写手机号码");
    tfMobile->setClearButtonMode(ui::TextFieldViewMode::Always);
    root->addSubview(tfMobile);

    auto codeLabel = ui::View::make<ui::Label>(ui::Rect(10, 130, 60, 40));
    codeLabel->setText("验证码:");
    codeLabel->setFont(ui::Font::system(16));
    codeLabel->setTextAlignment(ui::TextAlignment::Center);
    root->addSubview(codeLabel);
    // The code button's width follows the screen height: 736 points tall gives 100 wide, and 667
    // gives about 90.6. The code field ends 10 points before the button, and the button ends 10
    // points from the right edge.
    const double codeWidth = height * 100 / 736;
    tfCode = ui::View::make<ui::TextField>(ui::Rect(75, 130, width - 75 - codeWidth - 20, 40));
    tfCode->setPlaceholder("验证码");
    tfCode->setClearButtonMode(ui::TextFieldViewMode::Always);
    root->addSubview(tfCode);

    // tfMobile must already exist when it is handed to the flow. build calls shared_from_this, so
    // the flow must already be held by a shared pointer, which make_shared provides.
    phoneFlow = std::make_shared<account::PhoneVerification>(account::PhoneScreen::Binding, *this, tfMobile);
    phoneFlow->build(ui::Rect(70, 80, 60, 40), 60, 40, ui::Rect(width - 10 - codeWidth, 130, codeWidth, 40));
    phoneFlow->btnCode->titleLabel()->setFont(ui::Font::system(12));
    phoneFlow->btnCode->layer().cornerRadius = 8;
    root->addSubview(phoneFlow->btnPhone);
    root->addSubview(phoneFlow->btnCode);

    auto next = ui::Button::withType(ui::ButtonType::Custom);
    next->setFrame(ui::Rect(20, height - 64, width - 40, 44));
    next->setTitle("下一步", ui::ControlStateNormal);
    next->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    next->setBackgroundImage(ui::Image::named("btnBackground"), ui::ControlStateNormal);
    next->setBackgroundColor(ui::Color::rgb(250, 27, 23));
    next->layer().cornerRadius = 5;
    next->addTarget(this, &PhoneValidationVC::toValidation, ui::ControlEventTouchUpInside);
    root->addSubview(next);
    // Added last so that the opened area list sits above the fields and the bottom button.
    root->addSubview(phoneFlow->phoneSelectView);
}

void PhoneValidationVC::viewWillDisappear(bool animated) {
    CustomViewController::viewWillDisappear(animated);
    // A running countdown's timer callback holds this screen. Stopping the countdown when the
    // screen leaves lets that hold go.
    if (phoneFlow && phoneFlow->counting()) phoneFlow->resetBtnCode();
}

void PhoneValidationVC::touchesBegan(const std::vector<ui::Touch>& touches) {
    phoneFlow->hideList();
    view()->endEditing(false);
    CustomViewController::touchesBegan(touches);
}

void PhoneValidationVC::tfResign() {
    tfMobile->resignFirstResponder();
    tfCode->resignFirstResponder();
}

void PhoneValidationVC::toValidation(ui::Control&) {
    view()->endEditing(false);
    const std::string number = tfMobile->text(), code = tfCode->text();
    // A non-empty refusal is the message shown to the user, and no request is sent.
    const std::string refusal = account::bindingRefusal(number, code);
    if (!refusal.empty()) return toast(refusal);
    showIndicatorView();
    // The reply callback holds only a weak reference, so it does not keep a closed screen alive.
    // If the screen is already gone, the reply's message is still shown.
    std::weak_ptr<ui::ViewController> weak = self();
    QBHttpManager::getUserUpdateMobile(base::Value(number), base::Value(code), base::Value(bindPassword()),
                                       [weak](const base::Value& reply, const auto& error) {
        auto me = std::static_pointer_cast<PhoneValidationVC>(weak.lock());
        if (!me) return toast(messageOf(reply));
        // The code button and the indicator are reset before success is checked, so both also
        // happen on failure.
        me->resetBtnCode();
        me->hideIndicatorView();
        if (!account::succeeded(reply, error)) return toast(messageOf(reply));
        toast("绑定成功");
        if (auto nav = me->navigationController()) nav->popViewControllerAnimated(true);
    });
}
