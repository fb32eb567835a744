/*
 * Runs password recovery in one of two forms, chosen by isEmailSend before the view loads. The
 * first form has two tabs. The phone tab uses a PhoneVerification flow in Recovery mode for the
 * area, the SMS code and the countdown, then submits the number, code, area and the new password
 * twice. The email tab is built on first use. A successful email request pushes a second instance
 * of this controller in the sent form, whose button dismisses the navigation controller.
 */
#include "account/QBPwdGetbackController.h"

#include "account/AccountReplies.h"
#include "app/Buttons.h"
#include "platform/base/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "service/QBHttpManager.h"

using account::messageOf;
using account::toast;

namespace {
const ui::Color kAccent = ui::Color::rgb(255, 55, 27);

std::shared_ptr<ui::TextField> makeField(const ui::Rect& frame, const std::string& placeholder) {
    auto field = ui::View::make<ui::TextField>(frame);
    field->setPlaceholder(placeholder);
    field->setTextColor(ui::Color::darkGray());
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setBackgroundColor(ui::Color::white());
    return field;
}
} // namespace

QBPwdGetbackController::QBPwdGetbackController() = default;
QBPwdGetbackController::~QBPwdGetbackController() { base::log("QBPwdGetbackController dealloc"); }

void QBPwdGetbackController::viewDidLoad() {
    CustomViewController::viewDidLoad();
    navTitle()->setText("密码找回");
    view()->setBackgroundColor(ui::Color::rgb(244, 244, 244));
    // isEmailSend must be set before the view loads. Changing it later does not rebuild the
    // screen.
    if (isEmailSend)
        initEmailSendUI();
    else
        initGetPwdbackUI();
}

std::shared_ptr<ui::Button> QBPwdGetbackController::makeBottomButton(const std::string& title) {
    const double width = ui::Screen::mainScreen().width();
    const double height = ui::Screen::mainScreen().height();
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    // The button is 44 tall and starts 64 from the bottom, leaving a 20-point margin below it.
    button->setFrame(ui::Rect(10, height - 64, width - 20, 44));
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    button->setBackgroundImage(ui::Image::named("btnBackground"), ui::ControlStateNormal);
    view()->addSubview(button);
    return button;
}

void QBPwdGetbackController::initEmailSendUI() {
    const double width = ui::Screen::mainScreen().width();
    const double height = ui::Screen::mainScreen().height();
    auto image = ui::View::make<ui::ImageView>(ui::Rect((width - 100) / 2, (height - 100) / 2, 100, 100));
    image->setImage(ui::Image::named("setting_bgemail"));
    view()->addSubview(image);
    // Starts 10 points below the centred image's bottom edge. The image ends at (height - 100) / 2
    // + 100, which equals (height + 100) / 2.
    auto label = ui::View::make<ui::Label>(ui::Rect(0, (height + 100) / 2 + 10, width, 50));
    label->setText("请及时查收邮箱,点击验证链接完成验证");
    label->setTextColor(ui::Color::lightGray());
    label->setFont(ui::Font::system(16));
    label->setTextAlignment(ui::TextAlignment::Center);
    view()->addSubview(label);
    auto confirm = makeBottomButton("确认");
    confirm->addTarget(this, &QBPwdGetbackController::onClickButtonConfirm, ui::ControlEventTouchUpInside);
}

void QBPwdGetbackController::initGetPwdbackUI() {
    const double width = ui::Screen::mainScreen().width();
    segmentControl = ui::View::make<ui::SegmentedControl>(std::vector<std::string>{"手机找回", "邮箱找回"});
    segmentControl->setFrame(ui::Rect(10, 84, width - 20, 36));
    segmentControl->setTitleTextAttributes(ui::Font::system(15), kAccent, ui::ControlStateNormal);
    segmentControl->setTitleTextAttributes(ui::Font::system(15), ui::Color::white(), ui::ControlStateSelected);
    segmentControl->setTintColor(kAccent);
    segmentControl->setSelectedSegmentIndex(0);
    segmentControl->addTarget(this, &QBPwdGetbackController::onClickSeg, ui::ControlEventValueChanged);
    view()->addSubview(segmentControl);

    btnNext = makeBottomButton("下一步");
    btnNext->addTarget(this, &QBPwdGetbackController::onClickButtonNext, ui::ControlEventTouchUpInside);

    const double tabWidth = width - 20;
    // 206 tall holds four 44-point rows with 10-point gaps. The rows start at 0, 54, 108 and 162,
    // and 162 + 44 = 206.
    phoneView = ui::View::make(ui::Rect(10, 130, tabWidth, 206));
    view()->addSubview(phoneView);
    // Starts at 90 to leave room for the 80-wide area button placed at the tab's left edge.
    phoneTextfield = makeField(ui::Rect(90, 0, tabWidth - 90, 44), "请填写手机号码");
    // Ends 10 points before the 100-wide code button placed at tabWidth - 100.
    codeTextField = makeField(ui::Rect(0, 54, tabWidth - 110, 44), "短信验证码");
    pwdField = makeField(ui::Rect(0, 108, tabWidth, 44), "密码");
    pwdField->setSecureTextEntry(true);
    confirmPwdField = makeField(ui::Rect(0, 162, tabWidth, 44), "确认密码");
    confirmPwdField->setSecureTextEntry(true);
    for (const auto& field : {phoneTextfield, codeTextField, pwdField, confirmPwdField}) {
        // Each field empties whenever editing starts on it again.
        field->setClearsOnBeginEditing(true);
        phoneView->addSubview(field);
    }

    // The flow reads its number from phoneTextfield, and its area code goes into the recovery
    // request.
    phoneFlow = std::make_shared<account::PhoneVerification>(account::PhoneScreen::Recovery, *this, phoneTextfield);
    phoneFlow->build(ui::Rect(0, 0, 80, 44), 80, 44, ui::Rect(tabWidth - 100, 54, 100, 44));
    auto& code = *phoneFlow->btnCode;
    code.titleLabel()->setFont(ui::Font::system(14));
    code.setTitleColor(ui::Color::lightGray(), ui::ControlStateHighlighted);
    code.layer().borderWidth = 0.5;
    code.layer().borderColor = ui::Color::lightGray();
    code.layer().cornerRadius = 5;
    phoneView->addSubview(phoneFlow->btnPhone);
    phoneView->addSubview(phoneFlow->btnCode);
    phoneView->addSubview(phoneFlow->phoneSelectView);
}

void QBPwdGetbackController::buildEmailView() {
    const double width = ui::Screen::mainScreen().width();
    emailView = ui::View::make(ui::Rect(10, 130, width - 20, 98));
    emailTextfield = makeField(ui::Rect(0, 0, width - 20, 44), "注册邮箱");
    auto icon = ui::View::make<ui::ImageView>(ui::Rect(0, 0, 44, 44));
    icon->setImage(ui::Image::named("setting_email"));
    emailTextfield->setLeftView(icon);
    emailTextfield->setLeftViewMode(ui::TextFieldViewMode::Always);
    emailView->addSubview(emailTextfield);
    view()->addSubview(emailView);
}

// The email view does not exist until the second tab is first chosen, so hiding it checks for null
// first.
void QBPwdGetbackController::onClickSeg(ui::Control& sender) {
    const int index = static_cast<ui::SegmentedControl&>(sender).selectedSegmentIndex();
    if (index == 0) {
        phoneView->setHidden(false);
        if (emailView) emailView->setHidden(true);
    } else {
        phoneView->setHidden(true);
        if (!emailView) buildEmailView();
        emailView->setHidden(false);
    }
    // onClickButtonNext acts on this stored index, not on the control itself.
    selectedSegmentIndex = index;
}

void QBPwdGetbackController::touchesBegan(const std::vector<ui::Touch>& touches) {
    if (phoneFlow) phoneFlow->hideList();
    view()->endEditing(false);
    CustomViewController::touchesBegan(touches);
}

// Indexes other than 0 and 1 do nothing.
void QBPwdGetbackController::onClickButtonNext(ui::Control&) {
    if (selectedSegmentIndex == 0)
        getPwdWithPhone();
    else if (selectedSegmentIndex == 1)
        getPwdWithEmail();
}

void QBPwdGetbackController::getPwdWithPhone() {
    const std::string number = phoneTextfield->text(), code = codeTextField->text();
    const std::string pwd = pwdField->text(), confirmPwd = confirmPwdField->text();
    const std::string refusal = account::recoveryRefusal(number, code, pwd, confirmPwd);
    // A non-empty refusal is shown, and no request is sent. This path shows no indicator.
    if (!refusal.empty()) return toast(refusal);
    std::weak_ptr<ui::ViewController> weak = self();
    QBHttpManager::getUserFindPwdWithPhoneNum(base::Value(number), base::Value(code), base::Value(phoneFlow->selectArea),
                                              base::Value(pwd), base::Value(confirmPwd),
                                              [weak](const base::Value& reply, const auto& error) {
        // The reply's message is shown whether or not the request succeeded.
        toast(messageOf(reply));
        if (!account::succeeded(reply, error)) return;
        // The pop happens 0.8 s after a success, and only if the screen and its navigation
        // controller still exist then.
        base::RunLoop::main().performAfterDelay(nullptr, "popRecovery", 0.8, [weak] {
            if (auto me = weak.lock())
                if (auto nav = me->navigationController()) nav->popViewControllerAnimated(true);
        });
    });
}

void QBPwdGetbackController::getPwdWithEmail() {
    // Before the email tab is built, there is no field, so the email counts as empty and is
    // refused.
    const std::string email = emailTextfield ? emailTextfield->text() : std::string();
    if (email.empty()) return toast("邮箱不能为空");
    showIndicatorView();
    std::weak_ptr<ui::ViewController> weak = self();
    QBHttpManager::getUserFindPwdWithEmail(base::Value(email), [weak](const base::Value& reply, const auto& error) {
        auto me = std::static_pointer_cast<QBPwdGetbackController>(weak.lock());
        // The reply's message is shown even if the screen has closed. The indicator is hidden only
        // when the screen still exists.
        if (me) me->hideIndicatorView();
        toast(messageOf(reply));
        if (!me || !account::succeeded(reply, error)) return;
        // A new instance in the sent form is pushed, and this form stays beneath it in the
        // navigation stack.
        auto sent = std::make_shared<QBPwdGetbackController>();
        sent->isEmailSend = true;
        if (auto nav = me->navigationController()) nav->pushViewController(sent, true);
    });
}

void QBPwdGetbackController::onClickButtonConfirm() {
    // Dismisses through the navigation controller instead of popping one screen.
    if (auto nav = navigationController()) nav->dismissViewControllerAnimated(true);
}
