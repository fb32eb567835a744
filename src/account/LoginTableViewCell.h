#pragma once
// A labelled row of a sign-in form: the label decides what the field is for. "忘记密码?" is a link row
// (no field, a disclosure indicator); "邮箱" and "手机号" take the account name with `loginWay` as the hint;
// any other label takes the password. Each edit lands in `userName` or `userPassWord` by the label.
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <string>

class LoginTableViewCell : public ui::TableViewCell {
public:
    LoginTableViewCell();

    // Sets the label's text and makes the row what that label asks for.
    void setTextName(const std::string& text);
    void textFieldDidChange(ui::Control& field);

    std::shared_ptr<ui::Label> textName;
    std::shared_ptr<ui::TextField> textField;
    std::string loginWay;  // the account field's hint; read when the label is set
    std::string userName;
    std::string userPassWord;

private:
    bool takesAccountName() const;
};
