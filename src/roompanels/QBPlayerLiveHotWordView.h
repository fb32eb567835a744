/*
 * Declares the phrase panel and its delegate protocol. The panel serves as its own table data
 * source and delegate, and the phrase list is a static accessor, so it can be read without an
 * instance.
 */
#pragma once
// The full-screen list of ten quick phrases; choosing one hands it to the delegate to send as chat.
#include "platform/ui/Responder.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

class QBPlayerLiveHotWordView;

class QBPlayerLiveHotWordViewDelegate {
public:
    virtual ~QBPlayerLiveHotWordViewDelegate() = default;
    // The default body does nothing, so a delegate that does not override it drops the chosen
    // phrase.
    virtual void hotWordView(QBPlayerLiveHotWordView& view, const std::string& message) {}
};

class QBPlayerLiveHotWordView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit QBPlayerLiveHotWordView(const ui::Rect& frame = {});
    static std::shared_ptr<QBPlayerLiveHotWordView> initWithFrame(const ui::Rect& frame) {
        return std::make_shared<QBPlayerLiveHotWordView>(frame);
    }

    // The delegate is held weakly, so once it has been released a choice reaches no one.
    void setHotWordViewDelegate(ui::Weak<QBPlayerLiveHotWordViewDelegate> d) { delegate_ = d; }
    static const std::vector<std::string>& hotWordArray();

    // Created in the constructor at the panel's full size and kept public so the host can reach
    // the table.
    std::shared_ptr<ui::TableView> tableView;

    int numberOfRowsInSection(ui::TableView& t, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& t, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& t, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

private:
    ui::Weak<QBPlayerLiveHotWordViewDelegate> delegate_;
};
