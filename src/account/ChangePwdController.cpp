/*
 * Builds three secure password fields and a submit button, checks the entries with
 * account::passwordChangeRefusal, and sends the change to the service. viewDidLoad creates the
 * fields, so onClickButtonConfirm relies on it having run first. The callback hides the indicator
 * and always toasts the reply's message. On a successful reply the screen pops itself from its
 * navigation controller one second later.
 */
#include "account/ChangePwdController.h"

#include "account/AccountForms.h"
#include "account/AccountReplies.h"
#include "account/Utils.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "service/QBHttpManager.h"

ChangePwdController::ChangePwdController() = default;
ChangePwdController::~ChangePwdController() = default;

void ChangePwdController::viewDidLoad() {
    CustomViewController::viewDidLoad();
    auto root = view();
    const double width = ui::Screen::mainScreen().width();
    const double height = ui::Screen::mainScreen().height();
    root->setBackgroundColor(ui::Color::white());
    navTitle()->setText("修改密码");

    // Each row writes its new field back through the stored pointer, so the loop fills tfPwdOld,
    // tfPwdNew and tfPwdResetNew in that order.
    struct Row {
        const char* label;
        const char* placeholder;
        std::shared_ptr<ui::TextField>* field;
    } rows[] = {{"旧密码:", "原始密码", &tfPwdOld}, {"新密码:", "修改密码", &tfPwdNew}, {"重复密码:", "再次输入", &tfPwdResetNew}};
    // Rows start below the 64-point bar and are 54 apart (a 44-point field plus a 10-point gap),
    // so their tops are 84, 138 and 192.
    double top = 84;
    for (const auto& row : rows) {
        auto label = ui::View::make<ui::Label>(ui::Rect(20, top, 80, 44));
        label->setText(row.label);
        root->addSubview(label);
        auto field = ui::View::make<ui::TextField>(ui::Rect(105, top, width - 125, 44));
        field->setPlaceholder(row.placeholder);
        field->setFont(ui::Font::system(15));
        field->setSecureTextEntry(true);
        field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
        field->setClearButtonMode(ui::TextFieldViewMode::Always);
        root->addSubview(field);
        *row.field = field;
        top += 54;
    }

    auto submit = ui::Button::withType(ui::ButtonType::Custom);
    submit->setFrame(ui::Rect(20, height - 64, width - 40, 44));
    submit->setTitle("提交", ui::ControlStateNormal);
    submit->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    submit->setBackgroundImage(ui::Image::named("btnBackground"), ui::ControlStateNormal);
    submit->layer().cornerRadius = 10;
    submit->addTarget(this, &ChangePwdController::onClickButtonConfirm, ui::ControlEventTouchUpInside);
    root->addSubview(submit);
}

void ChangePwdController::touchesBegan(const std::vector<ui::Touch>& touches) {
    // Touching outside the fields ends editing, which closes the keyboard before the base class
    // handles the touch.
    view()->endEditing(false);
    CustomViewController::touchesBegan(touches);
}

void ChangePwdController::onClickButtonConfirm() {
    const std::string oldPwd = tfPwdOld->text(), newPwd = tfPwdNew->text(), repeat = tfPwdResetNew->text();
    // A non-empty refusal is shown as a toast, and nothing is sent.
    const std::string refusal = account::passwordChangeRefusal(oldPwd, newPwd, repeat);
    if (!refusal.empty()) return account::toast(refusal);
    showIndicatorView();
    // The callback holds only a weak reference, so a screen that closes before the reply is
    // neither kept alive nor touched, though the toast still shows.
    std::weak_ptr<ui::ViewController> weak = self();
    QBHttpManager::getEditPasswordWithOldPwd(base::Value(Utils::md5String(base::Value(oldPwd))), base::Value(newPwd),
                                             base::Value(repeat), [weak](const base::Value& reply, const auto& error) {
        auto me = std::static_pointer_cast<ChangePwdController>(weak.lock());
        if (me) me->hideIndicatorView();
        account::toast(account::messageOf(reply));
        if (!me || !account::succeeded(reply, error)) return;
        // The delay leaves the toast visible before the pop; the lambda locks the weak pointer
        // again because the screen may have gone by then.
        base::RunLoop::main().performAfterDelay(nullptr, "popChangePwd", 1.0, [weak] {
            if (auto vc = weak.lock())
                if (auto nav = vc->navigationController()) nav->popViewControllerAnimated(true);
        });
    });
}
