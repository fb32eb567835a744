#pragma once
// A new account from a mobile number proven by an SMS code, a nickname and a password. Pushed by the
// login screen; success signs the new user in and closes the whole login flow.
#include "account/PhoneVerification.h"
#include "app/CustomViewController.h"
#include "platform/ui/TextField.h"

#include <memory>

class QBRegistViewController : public CustomViewController {
public:
    QBRegistViewController();
    ~QBRegistViewController() override;

    std::shared_ptr<ui::TextField> tfMoblie, tfCode, tfNickname, tfPwd, tfConfirmPwd;
    std::shared_ptr<ui::Button> btnConfirm, btnAgree;
    std::shared_ptr<ui::View> viewPhone;
    // The shared phone flow (area list, code button, countdown) with this screen's differences.
    std::shared_ptr<account::PhoneVerification> phoneFlow;

    void viewDidLoad() override;
    void touchesBegan(const std::vector<ui::Touch>& touches) override;

    void onClickButtonConfirm(ui::Control& sender);
    void onClickButtonAgree(ui::Control& sender);
    void onClickButtonRegist();
    void regisinResponser();

    // The phone flow under this screen's names.
    const std::vector<std::string>& phoneTitles() { return phoneFlow->phoneTitles(); }
    void onClickButtonPhone() { phoneFlow->onClickButtonPhone(); }
    void onClickButtonRegist(ui::Control&) { phoneFlow->codeButtonTapped(); }
    void JYValidate() { phoneFlow->JYValidate(); }
    void sendPhoneCode() { phoneFlow->requestSmsCode(); }
    void sendNumber() { phoneFlow->sendNumber(); }

private:
    void handleRegistReply(const base::Value& reply);
};
