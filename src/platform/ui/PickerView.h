#pragma once
// A picker: components of rows from a data source, titles from the delegate, one selected row per component.
#include "platform/ui/View.h"
#include <optional>

namespace ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView& p) = 0;
    virtual int numberOfRowsInComponent(PickerView& p, int component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<std::string> titleForRow(PickerView& p, int row, int component) { return std::nullopt; }
    virtual View::Ptr viewForRow(PickerView& p, int row, int component, View::Ptr reusing) { return nullptr; }
    virtual void didSelectRow(PickerView& p, int row, int component) {}
    virtual std::optional<double> widthForComponent(PickerView& p, int component) { return std::nullopt; }
    virtual std::optional<double> rowHeightForComponent(PickerView& p, int component) { return std::nullopt; }
};

class PickerView : public View {
public:
    PickerView();
    explicit PickerView(const Rect& frame);

    void setDataSource(Weak<PickerViewDataSource> d) { dataSource_ = d; }
    void setDelegate(Weak<PickerViewDelegate> d) { delegate_ = d; }
    PickerViewDataSource* dataSource() const { return dataSource_.get(); }
    PickerViewDelegate* delegate() const { return delegate_.get(); }
    bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
    void setShowsSelectionIndicator(bool s) { showsSelectionIndicator_ = s; }

    int numberOfComponents() const;
    int numberOfRowsInComponent(int component) const;
    void reloadAllComponents();
    void reloadComponent(int component);
    // By code: no delegate call. Out-of-range rows are clamped.
    void selectRow(int row, int component, bool animated = false);
    int selectedRowInComponent(int component) const;
    std::string titleForRow(int row, int component) const;
    // A user's spin that stops on `row`: selects it and tells the delegate.
    void pickRow(int row, int component);

    void describeDetails(std::string& out) const override;

private:
    Weak<PickerViewDataSource> dataSource_;
    Weak<PickerViewDelegate> delegate_;
    std::vector<int> selected_;
    bool showsSelectionIndicator_ = false;
};

} // namespace ui
