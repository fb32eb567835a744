#pragma once
// The application's modal confirm dialog: a grey panel (title, message, a row of buttons) over a dimmed
// backdrop that fills its host. A tap reports the button's index and closes the dialog.
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Control;
class Label;
}

class CustomDialogView : public ui::View {
public:
    using CompleteHandle = std::function<void(long index)>;

    // At least one button title; an empty list gets a single "确定" so the row always has a button.
    CustomDialogView(const std::string& title, const std::string& message, std::vector<std::string> buttonTitles);
    static std::shared_ptr<CustomDialogView> initWithTitle(const std::string& title, const std::string& message,
                                                           std::vector<std::string> buttonTitles);

    void showWithCompletion(CompleteHandle completion);
    void showInView(const std::shared_ptr<ui::View>& host, CompleteHandle completion);
    void closeView();
    void buttonAction(ui::Control& sender);

    void setMessageFont(const ui::Font& font);
    const ui::Font& messageFont() const { return messageFont_; }

    std::string title;
    std::string message;
    std::vector<std::string> buttonTitleList;
    CompleteHandle dialogViewCompleteHandle;
    bool seriesAlert = false;

    std::shared_ptr<ui::Label> msgLabel() const { return msgLabel_; }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::View> contentView() const { return contentView_; }
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }
    // The panel's height, fixed when the dialog is built.
    double contentViewHeightConstraint() const { return contentHeight_; }

    void layoutSubviews() override;

    static constexpr double kPanelWidth = 260;
    static constexpr double kButtonHeight = 45;
    static constexpr int kButtonTagBase = 1000;

private:
    void setup();
    void layoutPanel();

    ui::Font messageFont_ = ui::Font::system(16);
    std::shared_ptr<ui::Label> msgLabel_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::View> horizontalLine_;
    std::shared_ptr<ui::View> verticalLine_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    double contentHeight_ = 0;
    bool closing_ = false;
};
