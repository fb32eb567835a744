/*
 * Lays out a feedback form and help text inside a scroll view, checks the entered report and
 * contact number, and posts them to the service. viewDidLoad stacks the views top-down with a
 * running y offset and sizes the scroll content to the help text's measured height. The submit
 * handler validates locally first and then sends. Its reply closure holds the controller weakly
 * and pops it from navigation 1.5 seconds after a successful reply.
 */
#include "me/UserFeedbookController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include "app/UIViewControllerHUD.h"
#include "me/MeStyle.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"
#include "service/QBHttpManager.h"

#include <cctype>
#include <cstdlib>

namespace {

// Skips white space, an optional sign, then the digits (and, for decimals, one point); true when the
// whole text was consumed and a number was read.
bool scansWhole(const std::string& text, bool decimal)
{
    // For example, " -12 " passes either way, and "1.5" passes only with decimal set, since
    // without it the point is never consumed. "." fails both, having no digits.
    size_t i = 0, n = text.size();
    auto space = [&] { while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i; };
    space();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (decimal && i < n && text[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    space();
    return digits > 0 && i == n;
}

} // namespace

const char* UserFeedbookController::helpText()
{
    return "Q：看直播出现问题怎么办？\n"
           "A：可以找客服哦，客服QQ：800012345，也可以加入ZeririROAPP问题反馈群，群号：523456789，方便大家进群反馈问题和提意见。\n\n"
           "Q：看Quibra手机直播怎么订阅？\n"
           "A：登录手机APP后，在进入直播间后点击一下播放器，会出现订阅按钮，再点击订阅就可以了哦。\n\n"
           "Q：密码忘记怎么办？\n"
           "A：手机注册账号直接在手机登陆界面点击忘记密码进行找回，邮箱注册如果密码忘记需要使用电脑登陆我们的ZeririRO官网，在登陆界面点击忘记密码。";
}

bool UserFeedbookController::isPureInt(const std::string& text) { return scansWhole(text, false); }
bool UserFeedbookController::isPureFloat(const std::string& text) { return scansWhole(text, true); }

void UserFeedbookController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    navTitle()->setText("帮助反馈");
    view()->setBackgroundColor(ui::Color::white());
    auto& screen = ui::Screen::mainScreen();
    double w = screen.width() - 40;
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, 64, screen.width(), screen.height() - 64});
    scrollView->setDelegate(this);
    view()->addSubview(scrollView);
    auto label = [&](const std::string& text, double y, double h) {
        auto l = std::make_shared<ui::Label>(ui::Rect{20, y, w, h});
        l->setText(text);
        l->setFont(ui::Font::system(16));
        scrollView->addSubview(l);
        return l;
    };
    label("请写下您遇到的问题和您的建议吧:", 10, 20);
    // The text box is 140 high on screens exactly 736 points tall and 120 otherwise.
    double th = screen.height() == 736 ? 140 : 120;
    textView = std::make_shared<ui::TextView>(ui::Rect{20, 40, w, th});
    textView->setFont(ui::Font::system(18));
    textView->layer().borderWidth = 0.5;
    textView->layer().borderColor = ui::Color::lightGray();
    textView->layer().cornerRadius = 5;
    scrollView->addSubview(textView);
    // With th at 120, the contact label sits at y 170, the field at 210, the button at 270 and the
    // help text at 330.
    double y = 40 + th + 10;
    label("您的联系方式(QQ或手机):", y, 30);
    y += 40;
    textfield = std::make_shared<ui::TextField>(ui::Rect{20, y, w, 40});
    textfield->setClearButtonMode(ui::TextFieldViewMode::Always);
    textfield->layer().borderWidth = 0.5;
    textfield->layer().borderColor = ui::Color::lightGray();
    textfield->layer().cornerRadius = 5;
    scrollView->addSubview(textfield);
    y += 60;
    commit = std::make_shared<ui::Button>(ui::Rect{20, y, w, 40});
    commit->setTitle("提交");
    commit->setTitleColor(ui::Color::white());
    commit->setBackgroundImage(ui::Image::named("btnBackground"));
    commit->layer().cornerRadius = 5;
    commit->addTarget(this, &UserFeedbookController::onClickButtonFeedbookCommit, ui::ControlEventTouchUpInside);
    scrollView->addSubview(commit);
    y += 60;
    // A zero height in the bound measures the help text at width w with no height limit, and 10 is
    // added as margin.
    double helpHeight = ui::TextMetrics::size(helpText(), ui::Font::system(16), {w, 0}).height + 10;
    auto help = label(helpText(), y, helpHeight);
    help->setNumberOfLines(0);
    double bottom = y + helpHeight + 20;
    // The content is never shorter than the screen.
    scrollView->setContentSize({screen.width(), bottom > screen.height() ? bottom : screen.height()});
}

void UserFeedbookController::onClickButtonFeedbookCommit()
{
    textView->resignFirstResponder();
    textfield->resignFirstResponder();
    std::string content = textView->text(), way = textfield->text();
    // The checks run in order, and the first failure shows its hint and stops: empty report, empty
    // contact, then a contact that is not a whole number.
    if (content.empty()) return UIViewControllerHUD::showHint(*this, "输入内容不能为空");
    if (way.empty()) return UIViewControllerHUD::showHint(*this, "联系方式不能为空");
    // isPureInt already implies isPureFloat, so only integers get through: " -123 " passes and
    // "12.5" is refused.
    if (!isPureInt(way) || !isPureFloat(way)) return UIViewControllerHUD::showHint(*this, "联系方式只支持纯数字");
    std::weak_ptr<UserFeedbookController> weak = std::static_pointer_cast<UserFeedbookController>(shared_from_this());
    QBHttpManager::getSubmitFeedbackWithContent(content, way, [weak](const base::Value& reply, const std::optional<QBNetError>& error) {
        auto s = weak.lock();
        // Nothing is shown when the controller is gone or the request failed.
        if (!s || error) return;
        if (base::intValue(base::member(reply, "status")) == 1) {
            UIViewControllerHUD::showHint(*s, "感谢您对ZeririRO的支持");
            std::weak_ptr<UserFeedbookController> again = s;
            // The delayed pop takes a fresh weak reference, so it is skipped for a controller
            // closed within the 1.5 seconds.
            base::RunLoop::main().performAfterDelay(s.get(), "popAfterFeedback", 1.5, [again] {
                if (auto me = again.lock())
                    if (auto nav = me->navigationController()) nav->popViewControllerAnimated(true);
            });
        } else if (auto message = me::messageOf(reply)) {
            UIViewControllerHUD::showHint(*s, *message);
        }
    });
}
