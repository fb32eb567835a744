#pragma once
// The line and definition chooser of the full-screen earlier room: one row per CDN line with a "高清"
// button and, when the first line offers both, a "超清" button. A choice is stored at once and passed on;
// the panel stays until a tap outside it or its owner removes it.
#include "platform/base/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class ChangeCodeProtocal {
public:
    virtual ~ChangeCodeProtocal() = default;
    virtual void changeSD(int line, const std::string& key) = 0;
    virtual void changeHD(int line, const std::string& key) = 0;
};

class ChangeAlertView : public ui::View {
public:
    static constexpr ui::Color kGrey = ui::Color::rgb(147, 147, 147);
    static constexpr ui::Color kSelectedTitle = ui::Color::rgb(255, 57, 34);
    static constexpr ui::Color kSelectedBorder = ui::Color::rgb(242, 27, 34);

    ChangeAlertView(double width, double height, const base::Value& lines, long defaultIndex);
    ~ChangeAlertView() override;

    void showInView(ui::View& view);
    void showInView();
    void removeChangeAlertView();
    void moveAgain();
    void tappedCancel();
    void HDAction(ui::Control& button);
    void SDAction(ui::Control& button);
    void setButtonDataSource(int line, const std::string& key);
    void move();

    std::shared_ptr<ui::ScrollView> actionAlertView;
    ui::Weak<ChangeCodeProtocal> delegate;
    std::shared_ptr<ui::Button> selectedButton;
    bool hasSHStream = false;

private:
    void initWithView(const std::shared_ptr<ui::View>& row, const base::Value& lines, long defaultIndex);
    std::shared_ptr<ui::Button> definitionButton(const std::string& title, int tag, double x);
    void choose(ui::Control& button, const std::string& title, const std::string& key);
    double panelWidth_ = 240;
};
