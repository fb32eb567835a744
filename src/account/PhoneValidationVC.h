#pragma once
// Binds a mobile number, proven by an SMS code, to the signed-in account. Pushed by the profile screen
// while no number is bound.
#include "account/PhoneVerification.h"
#include "app/CustomViewController.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <string>

class PhoneValidationVC : public CustomViewController {
public:
    PhoneValidationVC();
    ~PhoneValidationVC() override;

    std::shared_ptr<ui::TextField> tfMobile, tfCode, tfPwd;
    std::shared_ptr<account::PhoneVerification> phoneFlow;
    bool isRegister = false;
    std::string challenge;

    // The fixed password the binding request carries (QUIBRA_BIND_PASSWD; five digits by default).
    static std::string bindPassword();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void touchesBegan(const std::vector<ui::Touch>& touches) override;

    void toValidation(ui::Control& sender);
    void tfResign();

    // The phone flow under this screen's names.
    const std::string& selectArea() const { return phoneFlow->selectArea; }
    const std::vector<std::string>& phoneTitles() { return phoneFlow->phoneTitles(); }
    void onClickButtonPhone() { phoneFlow->onClickButtonPhone(); }
    void getValidation(ui::Control&) { phoneFlow->codeButtonTapped(); }
    void JYValidate() { phoneFlow->JYValidate(); }
    void showSuccessView() { phoneFlow->requestSmsCode(); }
    void sendNumber() { phoneFlow->sendNumber(); }
    void resetBtnCode() { phoneFlow->resetBtnCode(); }
};
