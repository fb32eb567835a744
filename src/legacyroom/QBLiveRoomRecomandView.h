/*
 * The view is at once the data source and the delegate of its own table, which has two sections.
 * It keeps the entries it was built with in recomandArray, and count() reads that value as zero
 * entries when it is not an array. The factory only wraps the constructor in a shared pointer.
 * showInView attaches that object to the parent it is given.
 */
#pragma once
// The recommended-rooms side sheet of the full-screen earlier room: the previous room and the recommended
// rooms, handed in at creation; choosing a recommended room goes to the delegate.
#include "platform/base/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class QBLiveRoomRecomandViewDelegate {
public:
    virtual ~QBLiveRoomRecomandViewDelegate() = default;
    // The default does nothing, so an implementer only needs to override this when it cares about
    // selection.
    virtual void didSelectItemWithRecommandView(const base::Value& entry) {}
};

class QBLiveRoomRecomandCell : public ui::TableViewCell {
public:
    // This name is also the constructor's default reuse identifier.
    static constexpr const char* kReuseIdentifier = "QBLiveRoomRecomandCell";
    QBLiveRoomRecomandCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                           const std::string& reuseIdentifier = kReuseIdentifier);

    std::shared_ptr<ui::ImageView> imgView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::ImageView> numImgView;
    std::shared_ptr<ui::Label> numLabel;
    // The identifiers of the entry the cell shows, kept as plain strings.
    std::string id, gid, uid;
};

class QBLiveRoomRecomandView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit QBLiveRoomRecomandView(const base::Value& entries);
    static std::shared_ptr<QBLiveRoomRecomandView> initWidthFullScreenArray(const base::Value& entries) {
        return std::make_shared<QBLiveRoomRecomandView>(entries);
    }

    void showInView(ui::View& view) { view.addSubview(self()); }
    void tappedCancel();
    void setRecommandDelegate(ui::Weak<QBLiveRoomRecomandViewDelegate> d) { recommandDelegate = d; }

    // The section count is fixed at two; the rows in each section come from numberOfRowsInSection.
    int numberOfSectionsInTableView(ui::TableView& t) override { return 2; }
    int numberOfRowsInSection(ui::TableView& t, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& t, int section) override;
    ui::View::Ptr viewForHeaderInSection(ui::TableView& t, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

    base::Value recomandArray;
    std::shared_ptr<QBLiveRoomRecomandCell> cell;
    std::shared_ptr<ui::TableView> recomTableView;
    std::shared_ptr<ui::View> actionSheetView;
    // Held weakly, so the sheet never keeps its delegate alive, and a delegate that is gone
    // receives nothing.
    ui::Weak<QBLiveRoomRecomandViewDelegate> recommandDelegate;

private:
    // Guards the row count: a value that is not an array, such as null, counts as zero entries
    // rather than being indexed.
    size_t count() const { return recomandArray.is_array() ? recomandArray.size() : 0; }
};
