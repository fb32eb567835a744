/*
 * Declares a collection view that shows cells from a data source in a flow layout, with a delegate
 * whose optional answers replace the layout's values per item or per section. The view caches each
 * section's geometry (header, footer and item rects) in SectionInfo, keeps visible cells keyed by
 * index path, and recycles cells and supplementary views through pools, making new ones with
 * factories registered per identifier. Insert and delete requests fall back to a full reload.
 * Selection is an ordered set of index paths, and touch state is kept per index path for
 * highlighting and tapping items.
 */
#pragma once
// Collection views with a flow layout: items in lines (justified as the phone's flow layout does),
// section insets and spacings, header/footer supplementary views, reuse by identifier, selection.
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace ui {

// Kind strings that tell a section header from a footer in registerSupplementaryView,
// dequeueReusableSupplementaryView, supplementaryView and the data source's
// viewForSupplementaryElementOfKind.
extern const char* const CollectionElementKindSectionHeader;
extern const char* const CollectionElementKindSectionFooter;

enum class CollectionViewScrollDirection { Vertical, Horizontal };
// Taken by scrollToItemAtIndexPath and selectItemAtIndexPath; None is the first enumerator, so a
// value-initialized position is None.
enum class CollectionViewScrollPosition { None, Top, CenteredVertically, Bottom, Left, CenteredHorizontally, Right };

class CollectionView;

// Base for cells and supplementary views: it carries a reuse identifier and a prepareForReuse hook
// that does nothing here, so subclasses override it to reset their own state.
class CollectionReusableView : public View {
public:
    explicit CollectionReusableView(const Rect& frame = {}) : View(frame) {}
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(const std::string& id) { reuseIdentifier_ = id; }
    virtual void prepareForReuse() {}

private:
    std::string reuseIdentifier_;
};

// A cell with its own content view, plus background and selected-background views held in a
// CellBackgrounds helper; the selected and highlighted setters are virtual so subclasses can react
// to state changes.
class CollectionViewCell : public CollectionReusableView {
public:
    explicit CollectionViewCell(const Rect& frame = {});
    View* contentView() const { return contentView_.get(); }
    View* backgroundView() const { return backgrounds_.background(); }
    void setBackgroundView(const View::Ptr& v);
    View* selectedBackgroundView() const { return backgrounds_.selectedBackground(); }
    void setSelectedBackgroundView(const View::Ptr& v);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool s);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h);
    void layoutSubviews() override;
    void describeDetails(std::string& out) const override;

private:
    std::shared_ptr<View> contentView_;
    CellBackgrounds backgrounds_;
    bool selected_ = false, highlighted_ = false;
};

// Plain values the collection view reads when it computes geometry; any delegate answer other than
// nullopt takes precedence for that item or section.
class CollectionViewFlowLayout {
public:
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    CollectionViewScrollDirection scrollDirection = CollectionViewScrollDirection::Vertical;
    Size headerReferenceSize;
    Size footerReferenceSize;
};

// Only the item count and the cell are required; the section count defaults to 1 and supplementary
// views default to none (nullptr).
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSectionsInCollectionView(CollectionView& c) { return 1; }
    virtual int numberOfItemsInSection(CollectionView& c, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& c, const IndexPath& ip) = 0;
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& c,
                                                                                      const std::string& kind,
                                                                                      const IndexPath& ip) {
        return nullptr;
    }
};

// The delegate, with the flow layout's questions (nullopt: the layout's own value).
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    // Default true, so every item may be selected unless a delegate overrides this.
    virtual bool shouldSelectItemAtIndexPath(CollectionView& c, const IndexPath& ip) { return true; }
    virtual void didSelectItemAtIndexPath(CollectionView& c, const IndexPath& ip) {}
    virtual void didDeselectItemAtIndexPath(CollectionView& c, const IndexPath& ip) {}
    virtual void willDisplayCell(CollectionView& c, CollectionViewCell& cell, const IndexPath& ip) {}
    virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView& c, const IndexPath& ip) { return std::nullopt; }
    virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView& c, int section) { return std::nullopt; }
    virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView& c, int section) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView& c, int section) {
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView& c, int section) { return std::nullopt; }
    virtual std::optional<Size> referenceSizeForFooterInSection(CollectionView& c, int section) { return std::nullopt; }
};

class CollectionView : public ScrollView {
public:
    // The default argument builds a new layout on each call, so views share a layout only when the
    // same pointer is passed in, and then an edit to it affects each view holding it.
    explicit CollectionView(const Rect& frame = {},
                            std::shared_ptr<CollectionViewFlowLayout> layout = std::make_shared<CollectionViewFlowLayout>());
    ~CollectionView() override;

    // Dereferences layout_ with no check, so it relies on layout_ never being null.
    CollectionViewFlowLayout& layout() { return *layout_; }
    void setLayout(std::shared_ptr<CollectionViewFlowLayout> l);
    void setDataSource(Weak<CollectionViewDataSource> d) { dataSource_ = d; }
    CollectionViewDataSource* dataSource() const { return dataSource_.get(); }
    void setDelegate(Weak<CollectionViewDelegate> d) { delegate_ = d; }
    CollectionViewDelegate* delegate() const { return delegate_.get(); }
    // Scroll callbacks go to the same object as the collection delegate, since
    // CollectionViewDelegate derives from ScrollViewDelegate.
    ScrollViewDelegate* scrollDelegate() const override { return delegate_.get(); }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool a) { allowsSelection_ = a; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool a) { allowsMultipleSelection_ = a; }
    View* backgroundView() const { return backgroundView_.get(); }
    void setBackgroundView(const View::Ptr& v);

    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>(const std::string&)>;
    void registerCell(const std::string& identifier, CellFactory f);
    // Registers a factory that ignores the identifier it is given and makes a T from an empty
    // Rect, so T needs a constructor taking a Rect.
    template <class T> void registerCellClass(const std::string& identifier) {
        registerCell(identifier, [](const std::string&) { return std::make_shared<T>(Rect{}); });
    }
    // Unregistered identifiers give a plain cell (the phone would stop the application).
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& ip);
    using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>(const std::string&)>;
    // Supplementary factories live in their own map, apart from the cell factories, and receive
    // the identifier being dequeued.
    void registerSupplementaryView(const std::string& kind, const std::string& identifier, SupplementaryFactory f);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(const std::string& kind,
                                                                             const std::string& identifier,
                                                                             const IndexPath& ip);

    void reloadData();
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& items);
    void reloadSections(const std::vector<int>& sections);
    // Insert and delete ignore their index paths and do a full reloadData.
    void insertItemsAtIndexPaths(const std::vector<IndexPath>&) { reloadData(); }
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>&) { reloadData(); }
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
    int reloadCount() const { return reloadCount_; }

    // Counts the cached sections_, not the data source, so it reflects the last time sections_ was
    // filled.
    int numberOfSections() const { return int(sections_.size()); }
    int numberOfItemsInSection(int section) const;
    bool isValid(const IndexPath& ip) const;
    Rect frameForItemAtIndexPath(const IndexPath& ip) const;
    std::optional<IndexPath> indexPathForItemAtPoint(Point p) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const;
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& ip) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    View* supplementaryView(const std::string& kind, int section) const;

    void scrollToItemAtIndexPath(const IndexPath& ip, CollectionViewScrollPosition pos, bool animated);
    void selectItemAtIndexPath(const std::optional<IndexPath>& ip, bool animated, CollectionViewScrollPosition pos);
    void deselectItemAtIndexPath(const IndexPath& ip, bool animated);
    // Copies the std::set, so paths come back in IndexPath's sort order rather than the order they
    // were selected, and never twice.
    std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
    // A user's tap on an item.
    void tapItemAtIndexPath(const IndexPath& ip);

    void layoutSubviews() override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    void describeDetails(std::string& out) const override;

protected:
    void didChangeContentOffset() override;

private:
    // Cached geometry for one section: header and footer rects, one rect per item, and the header
    // and footer views kept for it.
    struct SectionInfo {
        Rect header, footer;
        std::vector<Rect> items;
        std::shared_ptr<CollectionReusableView> headerView, footerView;
    };
    void computeGeometry();
    void layoutVisible();
    void enqueue(const std::shared_ptr<CollectionViewCell>& cell);

    std::shared_ptr<CollectionViewFlowLayout> layout_;
    Weak<CollectionViewDataSource> dataSource_;
    Weak<CollectionViewDelegate> delegate_;
    View::Ptr backgroundView_;
    bool allowsSelection_ = true, allowsMultipleSelection_ = false, loaded_ = false, inLayout_ = false;
    int reloadCount_ = 0;
    // Both start at -1, which no non-negative size equals, so the first real width and height
    // always differ from them.
    double laidOutWidth_ = -1, laidOutHeight_ = -1;
    std::vector<SectionInfo> sections_;
    // visible_ maps index paths to the cells on screen; pool_ and supplementaryPool_ keep cells
    // and supplementary views for reuse, apart from each other.
    VisibleCells<IndexPath, CollectionViewCell> visible_;
    ReusePool<CollectionViewCell> pool_;
    std::map<std::string, CellFactory> factories_;
    ReusePool<CollectionReusableView> supplementaryPool_;
    std::map<std::string, SupplementaryFactory> supplementaryFactories_;
    // An ordered set, so selecting the same path twice keeps one entry.
    std::set<IndexPath> selected_;
    ListTouch<IndexPath> touch_;
    void highlightItem(const IndexPath& ip, bool on);
};

} // namespace ui
