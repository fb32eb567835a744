/*
 * Declares the menu view, its shared-pointer factory, the row builder, show/dismiss and the
 * selection block. The delegate interface declares only a destructor, so selections travel through
 * the block alone.
 */
#pragma once
// A drop-down menu of bordered rows; a tapped row's button goes to the selection block.
#include "platform/ui/Button.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class JMenuView;

class JMenuViewDelegate {
public:
    virtual ~JMenuViewDelegate() = default;
};

class JMenuView : public ui::View {
public:
    JMenuView(const ui::Rect& frame, const ui::Color& borderColor);
    static std::shared_ptr<JMenuView> initWithFrame(const ui::Rect& frame, const ui::Color& borderColor)
    {
        return std::make_shared<JMenuView>(frame, borderColor);
    }

    void getButtonArray(const std::vector<std::string>& titles, const ui::Color& titleColor, const ui::Color& lineColor);
    // Replaces any earlier block; the field below can also be assigned directly.
    void setSelectItemAtIndex(std::function<void(ui::Button&)> block) { selectItemAtIndex = std::move(block); }
    void show();
    // Dismissing with no argument uses the animated fade.
    void dismiss() { dismiss(true); }
    void dismiss(bool animated);

    std::function<void(ui::Button&)> selectItemAtIndex;
    ui::Weak<JMenuViewDelegate> delegate;

private:
    // This is the single touch-up target of every row button.
    void rowTapped(ui::Control& sender);
};
