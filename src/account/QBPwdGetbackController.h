#pragma once
// Password recovery by the bound phone (SMS code) or by e-mail; with isEmailSend the same class is the
// confirmation shown after the e-mail went out.
#include "account/PhoneVerification.h"
#include "app/CustomViewController.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <string>

namespace ui {
class SegmentedControl;
}

class QBPwdGetbackController : public CustomViewController {
public:
    QBPwdGetbackController();
    ~QBPwdGetbackController() override;

    bool isEmailSend = false;  // set before the view loads
    int selectedSegmentIndex = 0;

    std::shared_ptr<ui::SegmentedControl> segmentControl;
    std::shared_ptr<ui::View> phoneView, emailView;
    std::shared_ptr<ui::TextField> phoneTextfield, codeTextField, pwdField, confirmPwdField, emailTextfield;
    std::shared_ptr<ui::Button> btnNext;
    std::shared_ptr<account::PhoneVerification> phoneFlow;

    void viewDidLoad() override;
    void touchesBegan(const std::vector<ui::Touch>& touches) override;

    void initEmailSendUI();
    void initGetPwdbackUI();
    void onClickSeg(ui::Control& sender);
    void onClickButtonNext(ui::Control& sender);
    void getPwdWithPhone();
    void getPwdWithEmail();
    void onClickButtonConfirm();

    // The phone flow under this screen's names.
    const std::string& selectedArea() const { return phoneFlow->selectArea; }
    const std::vector<std::string>& phoneTitles() { return phoneFlow->phoneTitles(); }
    void onClickButtonPhone() { phoneFlow->onClickButtonPhone(); }
    void onClickButtonCode() { phoneFlow->codeButtonTapped(); }
    void JYValidate() { phoneFlow->JYValidate(); }
    void onClickCode() { phoneFlow->requestSmsCode(); }
    void sendNumber() { phoneFlow->sendNumber(); }

private:
    std::shared_ptr<ui::Button> makeBottomButton(const std::string& title);
    void buildEmailView();
};
