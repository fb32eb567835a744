/*
 * Builds a 44-point row with a label on the left and a borderless field filling the rest. Every
 * edit is routed into userName or userPassWord according to the label's text. setTextName copies
 * loginWay into the hint only when it runs, so loginWay has to be set before the label.
 */
#include "account/LoginTableViewCell.h"

#include "platform/ui/Screen.h"

LoginTableViewCell::LoginTableViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "LoginTableViewCell")
{
    const double width = ui::Screen::mainScreen().width(), height = 44;
    setFrame({0, 0, width, height});
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    textName = std::make_shared<ui::Label>(ui::Rect{15, 0, 75, height});
    textName->setFont(ui::Font::system(15));
    textName->setTextColor(ui::Color::darkGray());
    contentView()->addSubview(textName);
    // The field starts at 95, past the 15-point margin and the 75-point label, and keeps a
    // 15-point right margin, hence a width of width minus 110.
    textField = std::make_shared<ui::TextField>(ui::Rect{95, 0, width - 110, height});
    textField->setBorderStyle(ui::TextBorderStyle::None);
    textField->setFont(ui::Font::system(15));
    textField->addTarget(this, &LoginTableViewCell::textFieldDidChange, ui::ControlEventEditingChanged);
    contentView()->addSubview(textField);
}

bool LoginTableViewCell::takesAccountName() const
{
    const std::string& name = textName->text();
    // Only these two labels count as the account name; every other label, including the link
    // row's, counts as the password.
    return name == "邮箱" || name == "手机号";
}

void LoginTableViewCell::setTextName(const std::string& text)
{
    textName->setText(text);
    // Every branch sets all it touches, so a reused row never keeps the previous label's field.
    if (text == "忘记密码?") {
        textField->setHidden(true);
        setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return;
    }
    textField->setHidden(false);
    setAccessoryType(ui::TableViewCellAccessoryType::None);
    if (takesAccountName()) {
        textField->setSecureTextEntry(false);
        textField->setPlaceholder(loginWay);
    } else {
        textField->setSecureTextEntry(true);
        textField->setPlaceholder("请输入密码");
    }
}

// The label is read at every edit, so relabelling a row sends later edits to the other string,
// while text already stored stays where it was.
void LoginTableViewCell::textFieldDidChange(ui::Control&)
{
    (takesAccountName() ? userName : userPassWord) = textField->text();
}
