#pragma once
// Help and feedback: a report with a contact number for the service, and a short fixed help text.
#include "app/CustomViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

class UserFeedbookController : public CustomViewController, public ui::ScrollViewDelegate {
public:
    static const char* helpText();

    void viewDidLoad() override;
    void onClickButtonFeedbookCommit();
    void scrollViewDidScroll(ui::ScrollView&) override { view()->endEditing(true); }
    // Whole text one number (white space around it and a sign allowed).
    static bool isPureInt(const std::string& text);
    static bool isPureFloat(const std::string& text);

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::TextView> textView;
    std::shared_ptr<ui::TextField> textfield;
    std::shared_ptr<ui::Button> commit;
};
