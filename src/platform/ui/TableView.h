#pragma once
// Table views (plain and grouped): sections of rows from a data source, heights and header/footer views
// from the delegate, cells reused by identifier, only the cells in the visible area laid out.
#include "platform/ui/ListSupport.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace ui {

struct IndexPath {
    int section = 0;
    int row = 0;
    int item() const { return row; }
    static IndexPath forRow(int row, int section) { return {section, row}; }
    static IndexPath forItem(int item, int section) { return {section, item}; }
    auto operator<=>(const IndexPath&) const = default;
    std::string describe() const { return "[" + std::to_string(section) + ", " + std::to_string(row) + "]"; }
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };
enum class TableViewCellEditingStyle { None, Delete, Insert };

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView& t) { return 1; }
    virtual int numberOfRowsInSection(TableView& t, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(TableView& t, int section) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterInSection(TableView& t, int section) { return std::nullopt; }
    virtual bool canEditRowAtIndexPath(TableView& t, const IndexPath& ip) { return true; }
    virtual void commitEditingStyle(TableView& t, TableViewCellEditingStyle style, const IndexPath& ip) {}
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView& t) { return {}; }
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // nullopt: the table's own value.
    virtual std::optional<double> heightForRowAtIndexPath(TableView& t, const IndexPath& ip) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView& t, int section) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView& t, int section) { return std::nullopt; }
    virtual View::Ptr viewForHeaderInSection(TableView& t, int section) { return nullptr; }
    virtual View::Ptr viewForFooterInSection(TableView& t, int section) { return nullptr; }
    virtual void willDisplayCell(TableView& t, TableViewCell& cell, const IndexPath& ip) {}
    virtual void didEndDisplayingCell(TableView& t, TableViewCell& cell, const IndexPath& ip) {}
    virtual bool shouldHighlightRowAtIndexPath(TableView& t, const IndexPath& ip) { return true; }
    // nullopt: no selection.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView& t, const IndexPath& ip) { return ip; }
    virtual void didSelectRowAtIndexPath(TableView& t, const IndexPath& ip) {}
    virtual void didDeselectRowAtIndexPath(TableView& t, const IndexPath& ip) {}
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& t, const IndexPath& ip) {
        return TableViewCellEditingStyle::Delete;
    }
    virtual std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(TableView& t,
                                                                                         const IndexPath& ip) {
        return std::nullopt;
    }
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView& t, const IndexPath& ip) {}
};

// A reusable header or footer view.
class TableViewHeaderFooterView : public View {
public:
    explicit TableViewHeaderFooterView(const std::string& reuseIdentifier = {});
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    View* contentView() const { return contentView_.get(); }
    Label* textLabel();
    virtual void prepareForReuse() {}
    void layoutSubviews() override;

private:
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
};

class TableView : public ScrollView {
public:
    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }
    void setDataSource(Weak<TableViewDataSource> d) { dataSource_ = d; }
    TableViewDataSource* dataSource() const { return dataSource_.get(); }
    void setDelegate(Weak<TableViewDelegate> d) { delegate_ = d; }
    TableViewDelegate* delegate() const { return delegate_.get(); }
    ScrollViewDelegate* scrollDelegate() const override { return delegate_.get(); }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h) { rowHeight_ = h; setNeedsLayout(); }
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double h) { estimatedRowHeight_ = h; }
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double h) { sectionHeaderHeight_ = h; }
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double h) { sectionFooterHeight_ = h; }
    View* tableHeaderView() const { return tableHeaderView_.get(); }
    void setTableHeaderView(const View::Ptr& v);
    View* tableFooterView() const { return tableFooterView_.get(); }
    void setTableFooterView(const View::Ptr& v);
    View* backgroundView() const { return backgroundView_.get(); }
    void setBackgroundView(const View::Ptr& v);
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s) { separatorStyle_ = s; }
    const Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& c) { separatorColor_ = c; }
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(EdgeInsets e) { separatorInset_ = e; }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool a) { allowsSelection_ = a; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool a) { allowsMultipleSelection_ = a; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool a) { allowsSelectionDuringEditing_ = a; }
    bool isEditing() const { return editing_; }
    void setEditing(bool e, bool animated = false);

    // Cell reuse. Without a registration, dequeue answers null when the pool is empty.
    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& identifier)>;
    void registerCell(const std::string& identifier, CellFactory factory);
    template <class T> void registerCellClass(const std::string& identifier) {
        registerCell(identifier, [](const std::string& id) {
            return std::make_shared<T>(TableViewCellStyle::Default, id);
        });
    }
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // Registered identifiers always give a cell.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& ip);
    using HeaderFooterFactory = std::function<std::shared_ptr<TableViewHeaderFooterView>(const std::string&)>;
    void registerHeaderFooter(const std::string& identifier, HeaderFooterFactory factory);
    std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterView(const std::string& identifier);

    // Asks the data source again and lays out the visible cells at once.
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation a = TableViewRowAnimation::None);
    void reloadSections(const std::vector<int>& sections, TableViewRowAnimation a = TableViewRowAnimation::None);
    // Outside an update block, the cells on screen keep their rows; inside one, endUpdates reloads.
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation a = TableViewRowAnimation::None);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation a = TableViewRowAnimation::None);
    // As deleteRowsAtIndexPaths, and the rows in view stay where they are on screen: the content offset
    // moves up by the height of the deleted rows above the top edge. For lists that drop their oldest rows.
    void deleteRowsKeepingVisibleRows(const std::vector<IndexPath>& rows);
    void insertSections(const std::vector<int>& sections, TableViewRowAnimation a = TableViewRowAnimation::None);
    void deleteSections(const std::vector<int>& sections, TableViewRowAnimation a = TableViewRowAnimation::None);
    void beginUpdates();
    void endUpdates();
    int reloadCount() const { return reloadCount_; }

    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRowsInSection(int section) const;
    bool isValid(const IndexPath& ip) const;
    Rect rectForRowAtIndexPath(const IndexPath& ip) const;
    Rect rectForSection(int section) const;
    Rect rectForHeaderInSection(int section) const;
    Rect rectForFooterInSection(int section) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point p) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    // Visible cells only (null otherwise), as on the phone.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& ip) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    View* headerViewForSection(int section) const;
    View* footerViewForSection(int section) const;

    // Invalid index paths are ignored (the phone would stop the application).
    void scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition pos, bool animated);
    void selectRowAtIndexPath(const std::optional<IndexPath>& ip, bool animated, TableViewScrollPosition pos);
    void deselectRowAtIndexPath(const IndexPath& ip, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }

    // A user's tap on a row: the delegate's will/did-select calls as the phone makes them.
    void tapRowAtIndexPath(const IndexPath& ip);
    // A user's swipe-to-delete and confirmation on a row (when the row can be edited).
    bool commitDeleteAtIndexPath(const IndexPath& ip);

    void layoutSubviews() override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    void describeDetails(std::string& out) const override;

protected:
    void didChangeContentOffset() override;

private:
    struct SectionInfo {
        double headerY = 0, headerH = 0, footerY = 0, footerH = 0;
        std::vector<double> rowY, rowH;
        View::Ptr header, footer;
    };
    void computeGeometry();
    void layoutVisible();
    void removeRows(const std::vector<IndexPath>& rows, bool keepVisibleRows);
    // offsetShift: added to the content offset's y once the new geometry is known. firstChanged: the first
    // row inserted or deleted, in the new rows' numbering.
    void moveRows(const std::function<IndexPath(IndexPath)>& to, double offsetShift = 0,
                  std::optional<IndexPath> firstChanged = std::nullopt);
    // Whether the row (or the section's end, past its last row) starts at or below the bottom edge.
    bool startsBelowView(const IndexPath& ip) const;
    // Extends the geometry by rows added at the end of the last section; false (nothing done) otherwise.
    bool appendGeometry(const std::vector<IndexPath>& added);
    // The delegate's height for the row, else the table's.
    double askRowHeight(const IndexPath& ip);
    void placeSupplementaryViews();
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    void placeCell(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell);
    double contentHeight() const;

    TableViewStyle style_;
    Weak<TableViewDataSource> dataSource_;
    Weak<TableViewDelegate> delegate_;
    double rowHeight_ = 44, estimatedRowHeight_ = 0, sectionHeaderHeight_, sectionFooterHeight_;
    View::Ptr tableHeaderView_, tableFooterView_, backgroundView_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_{200, 199, 204, 1};
    EdgeInsets separatorInset_{0, 15, 0, 0};
    bool allowsSelection_ = true, allowsMultipleSelection_ = false, allowsSelectionDuringEditing_ = false;
    bool editing_ = false, loaded_ = false, inLayout_ = false;
    int updateDepth_ = 0, reloadCount_ = 0;
    std::vector<SectionInfo> sections_;
    VisibleCells<IndexPath, TableViewCell> visible_;
    unsigned visibleVersion_ = 0;  // changes whenever visible_ does
    unsigned geometryVersion_ = 1;  // changes whenever rows already there may move (not when rows are appended)
    double placedWidth_ = 0;        // the width cells were last placed at
    // What the last layout pass left, when it settled (see layoutVisible).
    struct Settled {
        bool valid = false;
        unsigned geometry = 0, visible = 0, subviews = 0, frames = 0;
    } settled_;
    bool passSettles_ = true;
    template <class F> void outside(F&& f);
    decltype(visible_)::node_type spareEntry_;  // an entry of a cell that left, without its cell
    std::vector<std::pair<int, int>> wanted_;  // the layout pass's rows [first, end) by section, kept between passes
    ReusePool<TableViewCell> pool_;
    std::map<std::string, CellFactory> factories_;
    ReusePool<TableViewHeaderFooterView> headerPool_;
    std::map<std::string, HeaderFooterFactory> headerFactories_;
    std::set<IndexPath> selected_;
    ListTouch<IndexPath> touch_;
    void highlightRow(const IndexPath& ip, bool on);
};

} // namespace ui
