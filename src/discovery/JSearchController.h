#pragma once
// The search screen: the history of searched texts until a search, then the rooms found, which open like
// any room-list entry.
#include "app/CustomViewController.h"
#include "discovery/JSearchViews.h"

#include <memory>
#include <string>
#include <vector>

class QBModelSearch;

class JSearchController : public CustomViewController,
                          public JSearchBarDelegate,
                          public JHistoryTableViewDelegate,
                          public JResultTableViewDelegate {
public:
    JSearchController();
    ~JSearchController() override;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void searchDataWithInputString(const std::string& text) override;
    void hideSearchResultTableView() override;
    void touchExitButton() override;
    void didSelectedHistoryCell(const std::string& text) override;
    void resignFirstResponderWithSearchBar() override;
    void didSelectedItemAtIndex(long index) override;

    void loadDataWithContext(const std::string& text);
    // Opens result i (presented, not pushed).
    void pushViewController(long index);

    const std::vector<std::shared_ptr<QBModelSearch>>& resultArray() const { return resultArray_; }
    std::shared_ptr<JSearchBar> searchBar() const { return searchBar_; }
    std::shared_ptr<JHistoryTableView> historyTableView() const { return historyTableView_; }
    std::shared_ptr<JResultTableView> resultTableView() const { return resultTableView_; }
    int currentPage() const { return currentPage_; }

private:
    void layoutParts();

    std::vector<std::shared_ptr<QBModelSearch>> resultArray_;
    std::shared_ptr<JSearchBar> searchBar_;
    std::shared_ptr<JHistoryTableView> historyTableView_;
    std::shared_ptr<JResultTableView> resultTableView_;
    int currentPage_ = 1;
    // Counts searches; only the latest one's reply is shown.
    unsigned searchCount_ = 0;
};
