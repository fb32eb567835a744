/*
 * Declares the view a table fills for each row. Its style decides which labels can exist and how
 * layoutSubviews arranges them. Subviews are made lazily, and selection and highlight state drive
 * a pair of background views. TableView is a friend so it can read and write placement_, which
 * records where it last put this cell.
 */
#pragma once
// A table cell: content view, text and detail labels, image view, accessory, selection style.
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListSupport.h"
#include "platform/ui/View.h"

namespace ui {

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };

class TableViewCell : public View {
public:
    // The style is fixed for the cell's life; the reuse identifier is what a table's pool matches
    // when dequeuing.
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                           const std::string& reuseIdentifier = {});

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    TableViewCellStyle cellStyle() const { return style_; }
    View* contentView() const { return contentView_.get(); }
    // Made on first use, as on the phone.
    Label* textLabel();
    // Null for Default-style cells.
    Label* detailTextLabel();
    ImageView* imageView();
    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType t) { accessoryType_ = t; setNeedsLayout(); }
    // When set, the accessory view wins over accessoryType in layout.
    View* accessoryView() const { return accessoryView_.get(); }
    void setAccessoryView(const View::Ptr& v);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
    View* backgroundView() const { return backgrounds_.background(); }
    void setBackgroundView(const View::Ptr& v);
    View* selectedBackgroundView() const { return backgrounds_.selectedBackground(); }
    // Shown while the cell is selected or highlighted.
    void setSelectedBackgroundView(const View::Ptr& v);
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(EdgeInsets e) { separatorInset_ = e; }

    bool isSelected() const { return selected_; }
    // The animated flag is ignored here, and the state change takes effect at once.
    virtual void setSelected(bool s, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h, bool animated = false);
    bool isEditing() const { return editing_; }
    // Only records the flag; no layout follows.
    virtual void setEditing(bool e, bool animated = false) { editing_ = e; }
    virtual void prepareForReuse() {}

    void layoutSubviews() override;
    void describeDetails(std::string& out) const override;

private:
    friend class TableView;
    // Where a table last placed the cell: that table, its geometry then, the row, and the cell's frame
    // setting count right after. While all still hold, the cell is where the table put it.
    struct Placement {
        const View* table = nullptr;
        unsigned geometry = 0;
        // Both stay -1 until a table first places the cell.
        int section = -1, row = -1;
        unsigned frameSets = 0;
    } placement_;
    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_, detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    View::Ptr accessoryView_;
    // Holds the plain and selected background views and switches which one shows.
    CellBackgrounds backgrounds_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    EdgeInsets separatorInset_{0, 15, 0, 0};
    bool selected_ = false, highlighted_ = false, editing_ = false;
};

} // namespace ui
