#pragma once
// The drop-down list of areas the phone screens open over their area button.
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

class QBPhoneSelectView;

class QBPhoneSelectViewDelegate {
public:
    virtual ~QBPhoneSelectViewDelegate() = default;
    virtual void qbPhoneSelectView(QBPhoneSelectView& view, ui::Button& button) {}
};

class QBPhoneSelectView : public ui::View {
public:
    // One row per title, equal heights, the row index as the button's tag; hidden when built.
    QBPhoneSelectView(const ui::Rect& frame, const std::vector<std::string>& titles);

    std::weak_ptr<QBPhoneSelectViewDelegate> delegate;

    void show();
    void hide();

private:
    void rowTapped(ui::Control& sender);
};
