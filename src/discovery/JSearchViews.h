/*
 * Declares the three search views and the delegate interfaces through which they report to their
 * owner, which is JSearchController. The bar calls JSearchBarDelegate to search, to hide results
 * and to exit. The history table calls JHistoryTableViewDelegate with a chosen text or to drop the
 * keyboard, and its header calls back into the table through JHistoryHeadViewDelegate. The grid
 * calls JResultTableViewDelegate with a tapped index. Each view is its own data source or field
 * delegate, and that link needs a shared_ptr, so each is built through its make.
 */
#pragma once
// The search screen's views: the bar with its field, the history list with its header and rows, and the
// grid of rooms found.
#include "discovery/JSearchDatabase.h"
#include "discovery/MainCollectionCell.h"
#include "platform/base/Value.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class ImageView;
class Label;
}
class ButtonImageLeft;
class QBModelSearch;

class JSearchBarDelegate {
public:
    virtual ~JSearchBarDelegate() = default;
    virtual void searchDataWithInputString(const std::string& text) = 0;
    virtual void hideSearchResultTableView() = 0;
    virtual void touchExitButton() = 0;
};

class JSearchBar : public ui::View, public ui::TextFieldDelegate {
public:
    // Use this rather than the constructor: it sets the field's delegate to the bar, which needs
    // the bar already held by a shared_ptr.
    static std::shared_ptr<JSearchBar> make(const ui::Rect& frame);
    explicit JSearchBar(const ui::Rect& frame);

    void layoutSubviews() override;
    bool textFieldShouldReturn(ui::TextField& f) override;
    bool textFieldShouldClear(ui::TextField& f) override;
    bool shouldChangeCharactersInRange(ui::TextField& f, base::Range range, const std::string& replacement) override;

    std::shared_ptr<ui::View> searchBackView;
    std::shared_ptr<ui::ImageView> searchImageView;
    std::shared_ptr<ui::TextField> searchTextField;
    std::shared_ptr<ui::Button> searchExitButton;
    // Weak, so the bar does not keep its owner alive; once the delegate is gone, return, clear and
    // exit do nothing.
    ui::Weak<JSearchBarDelegate> delegate;
};

class JHistoryHeadViewDelegate {
public:
    virtual ~JHistoryHeadViewDelegate() = default;
    virtual void clearAllhistoryDatas() = 0;
};

class JHistoryHeadView : public ui::View {
public:
    // empty decides once whether the no-record cover shows; the table builds a new header for each
    // request rather than updating this one.
    JHistoryHeadView(const ui::Rect& frame, bool empty);
    std::shared_ptr<ui::Label> noRecordLabel;
    ui::Weak<JHistoryHeadViewDelegate> delegate;
};

class JHistoryTableCell : public ui::TableViewCell {
public:
    // Returns a reused cell when the table has one queued, and a new one otherwise.
    static std::shared_ptr<JHistoryTableCell> jHistoryTableCellWithTableView(ui::TableView& table);
    JHistoryTableCell();
    void layoutSubviews() override;
    std::shared_ptr<ui::Label> title;
    std::shared_ptr<ui::Button> buttonDelete;
};

class JHistoryTableViewDelegate {
public:
    virtual ~JHistoryTableViewDelegate() = default;
    // These two have empty default bodies, so an owner may leave either unhandled; every method of
    // the other delegate interfaces must be overridden.
    virtual void didSelectedHistoryCell(const std::string& text) {}
    virtual void resignFirstResponderWithSearchBar() {}
};

class JHistoryTableView : public ui::TableView,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public JHistoryHeadViewDelegate {
public:
    static std::shared_ptr<JHistoryTableView> make(const ui::Rect& frame);
    explicit JHistoryTableView(const ui::Rect& frame);

    // Each of these three writes the whole list through JSearchDatabase after changing it in
    // memory.
    void addOneHistoryRecordWithString(const std::string& text);
    void deleteOneHistoryRecordWithIndex(long index);
    void clearAllhistoryDatas() override;

    // The records in display order, newest first.
    const std::vector<std::string>& historyArray() const { return history_.records; }
    ui::Weak<JHistoryTableViewDelegate> historyTableDelegate;

    int numberOfRowsInSection(ui::TableView& t, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    // Fixed at 44, the same height viewForHeaderInSection builds the header at.
    std::optional<double> heightForHeaderInSection(ui::TableView& t, int section) override { return 44; }
    ui::View::Ptr viewForHeaderInSection(ui::TableView& t, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    void scrollViewWillBeginDragging(ui::ScrollView& s) override;

private:
    void onClickButtonDeleteOneHistory(ui::Control& sender);
    JSearchHistory history_;  // historyArray, and whether its read got through
};

// A found room's card: the room card of the game lists.
class JSearchCollectionCell : public MainCollectionCell {
public:
    // The grid's constructor registers a factory for this identifier, so cellForItemAtIndexPath
    // can static-cast what it dequeues.
    static constexpr const char* kReuseIdentifier = "JSearchCollectionCellID";
    explicit JSearchCollectionCell(const ui::Rect& frame) : MainCollectionCell(frame) {}
    void setSearchModel(const QBModelSearch& model);
};

class JResultTableViewDelegate {
public:
    virtual ~JResultTableViewDelegate() = default;
    virtual void didSelectedItemAtIndex(long index) = 0;
};

class JResultTableView : public ui::CollectionView, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    static std::shared_ptr<JResultTableView> make(const ui::Rect& frame);
    explicit JResultTableView(const ui::Rect& frame);

    // Set by the controller before reloadData; the grid reads it but never changes it.
    std::vector<std::shared_ptr<QBModelSearch>> resultArray;
    ui::Weak<JResultTableViewDelegate> resultTableViewDelegate;

    int numberOfItemsInSection(ui::CollectionView& c, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& c,
                                                                   const ui::IndexPath& ip) override;
    void didSelectItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) override;
};
