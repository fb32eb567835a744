#pragma once
// The registration agreement: fixed text, scrolls, never edited.
#include "app/CustomViewController.h"
#include "platform/ui/TextView.h"

#include <string>
#include <vector>

class UserRulesViewController : public CustomViewController {
public:
    void viewDidLoad() override;
    std::shared_ptr<ui::TextView> userRulesView;
    // The agreement's paragraphs, in order (each starts with its number).
    static const std::vector<std::string>& paragraphs();
    static std::string agreementText();
};
