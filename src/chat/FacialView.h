#pragma once
// One emoji page: 3 rows of 7 keys, 20 faces from a start index of the emoji list and the delete key.
#include "platform/base/Value.h"
#include "platform/ui/View.h"

#include <string>

namespace ui { class Control; }

class facialViewDelegate {
public:
    virtual ~facialViewDelegate() = default;
    // A face's code, or "删除" for the delete key.
    virtual void selectedFacialView(const std::string& text) {}
};

class FacialView : public ui::View {
public:
    static constexpr int kDeleteTag = 888;
    static constexpr int kRows = 3, kColumns = 7;
    static constexpr double kKeySize = 30;

    using ui::View::View;

    // Lays the page out with the entries start.. of `list` (an array of {chs, png}); a list that ends
    // early leaves the remaining places empty.
    void loadFacialView(int startIndex, const base::Value& list);
    // Action of every key of the page.
    void tapAction(ui::Control& sender);

    // Keys laid out so far.
    int count = 0;
    ui::Weak<facialViewDelegate> delegate;
};
