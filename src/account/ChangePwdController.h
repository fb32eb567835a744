#pragma once
// Changes the signed-in user's password: the old one once, the new one twice.
#include "app/CustomViewController.h"
#include "platform/ui/TextField.h"

#include <memory>

class ChangePwdController : public CustomViewController {
public:
    ChangePwdController();
    ~ChangePwdController() override;

    std::shared_ptr<ui::TextField> tfPwdOld, tfPwdNew, tfPwdResetNew;

    void viewDidLoad() override;
    void touchesBegan(const std::vector<ui::Touch>& touches) override;
    void onClickButtonConfirm();
};
