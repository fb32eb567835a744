/*
 * Declares the account-completion screen, which is the delegate of its own text fields so that the
 * Done key closes the keyboard. A caller hands over the third-party login model with
 * getThirdLoginInfoWithModel before the view loads, and the fields are then prefilled from it.
 */
#pragma once
// Completes an account that came in through QQ without a password: nickname, login name and
// password, then the user record is fetched and the whole login flow closes.
#include "app/CustomViewController.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
}
class QBModelThirdLogin;

class QBSetNameController : public CustomViewController, public ui::TextFieldDelegate {
public:
    QBSetNameController();
    ~QBSetNameController() override;

    // Read by viewDidLoad for prefilling, and by every request for its uid.
    std::shared_ptr<QBModelThirdLogin> loginModel;
    std::shared_ptr<ui::TextField> tfNickname, tfUsername, tfPwd, tfConfirmPwd;
    std::shared_ptr<ui::Label> labTip;
    std::shared_ptr<ui::Label> labAccount, labPwd;
    std::shared_ptr<ui::Button> btnConfirm;
    std::shared_ptr<ui::Button> btnAgree;

    void getThirdLoginInfoWithModel(const std::shared_ptr<QBModelThirdLogin>& model);

    void viewDidLoad() override;
    void touchesBegan(const std::vector<ui::Touch>& touches) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    void onClickButtonConfirm();
    void setUpdateUserPassword(const std::string& pwd, const std::string& confirmPwd);
    void setBindUserName(const std::string& name, const std::string& pwd, const std::string& confirmPwd);
    void getUserInfo();
    void onClickButtonAgree(ui::Control& sender);
    void onClickButtonRegist();
    // The close button's action: it removes the stored user info and dismisses the flow.
    void onClickButton();

private:
    std::shared_ptr<ui::TextField> makeField(double top, const std::string& label, const std::string& placeholder);
    void completeAccount(const std::string& name, const std::string& pwd, const std::string& confirmPwd);
    void handleCompletion(const base::Value& reply, bool failed);
};
