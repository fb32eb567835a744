#pragma once
// About: the icon, "ZeririRO V1.4.0" and the maker's notice.
#include "app/CustomViewController.h"

class AboutUsViewController : public CustomViewController {
public:
    void viewDidLoad() override;
    void uiConfig();
    // Opens the store page (nothing on the screen calls it).
    void tapAction();
};
