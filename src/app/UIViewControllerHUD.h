#pragma once
// Hints every view controller can show: a blocking progress hint it keeps in its HUD, and text hints.
#include <memory>
#include <string>

namespace ui {
class View;
class ViewController;
}

class UIViewControllerHUD {
public:
    // A progress hint with the text on the view, kept as the controller's HUD. A hint kept from an
    // earlier call is hidden first, so none is left behind on screen.
    static void showHudInView(ui::ViewController& vc, const std::shared_ptr<ui::View>& view, const std::string& hint);
    static void hideHud(ui::ViewController& vc);
    static void hideHudAfterDelay(ui::ViewController& vc, double delay);
    // Text-only hint on the controller's view for 1.0 s.
    static void showHint(ui::ViewController& vc, const std::string& hint);
    // The same for 2.0 s.
    static void showHudToGoLoginWithHint(ui::ViewController& vc, const std::string& hint);
};

class UIViewViewCategory {
public:
    // Text-only hint on the view, 50 points above its centre, for 2.0 s.
    static void createWithMessage(const std::shared_ptr<ui::View>& view, const std::string& message);
};
