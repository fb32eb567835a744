#pragma once
// Three drop-down pickers of the go-live set-up screen: frame rate (tag 0), quality (tag 1) and ingest line
// (tag 2). Each shows its stored value, writing the default when nothing is stored.
#include "app/Buttons.h"
#include "app/JMenuView.h"

#include <memory>
#include <string>
#include <vector>

class JLiveSelectView;

class JLiveSelectViewDelegate {
public:
    virtual ~JLiveSelectViewDelegate() = default;
    virtual void jLiveSelectView(JLiveSelectView& view, ui::Button& title, ui::Button& detail) = 0;
};

class JLiveSelectView : public ui::View {
public:
    explicit JLiveSelectView(const ui::Rect& frame);

    void onClickButtonJLiveSelectView(ui::Control& sender);

    // The menu items of an option, by tag.
    static const std::vector<std::string>& itemsForTag(int tag);
    std::shared_ptr<ButtonImgRight> pickerButton(int tag) const { return buttons_.at(size_t(tag)); }

    ui::Weak<JLiveSelectViewDelegate> delegate;
    std::shared_ptr<ui::Button> selectButton;

private:
    std::vector<std::shared_ptr<ButtonImgRight>> buttons_;
};
