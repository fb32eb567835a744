// What the chat list pays per message: composing and laying out one rich-text row, and the full reload of a
// 65-row table of prepared rows that follows every new message.
#include <benchmark/benchmark.h>

#include "platform/ui/RichText.h"
#include "platform/ui/TableView.h"

using namespace ui;

// Builds one chat row: an inline view, the sender as a link, message text with [f:..] markers and
// an image, then lays it out at 375 points wide so textHeight is ready when the row is returned.
static std::shared_ptr<RichTextContainer> makeRow(int i) {
    auto row = std::make_shared<RichTextContainer>();
    row->appendView(View::make(Rect{3, 0, 51, 16}));
    row->appendLink(" 观众" + std::to_string(i) + ": ", "name", Font::system(13), Color::hex("#007aff"), 0);
    row->appendText("主播好厉害[f:01]今天玩什么游戏呀[f:02]", Font::system(13));
    row->addImage("f01", {17, 17}, {1 + 8 + 5, 6});
    row->characterSpacing = 0;
    row->layoutForWidth(375);
    return row;
}

static void BM_ComposeChatRow(benchmark::State& state) {
    int i = 0;
    // i grows every iteration, so each row's sender name differs.
    for (auto _ : state) benchmark::DoNotOptimize(makeRow(i++)->textHeight());
}
BENCHMARK(BM_ComposeChatRow);

namespace {
// One object serves as both data source and delegate; its rows are prepared before the table reads
// them.
struct ChatRows : TableViewDataSource, TableViewDelegate {
    std::vector<std::shared_ptr<RichTextContainer>> rows;
    int numberOfRowsInSection(TableView&, int) override { return int(rows.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
        auto cell = t.dequeueReusableCell("BottomChatTableViewCell", ip);
        auto* label = dynamic_cast<RichLabel*>(cell->contentView()->viewWithTag(1));
        // A freshly made cell has no view tagged 1 yet and gets a new label; a reused cell keeps
        // its label and only receives the new container.
        if (!label) {
            auto l = std::make_shared<RichLabel>(Rect{2, 0, 371, 18});
            l->setTag(1);
            cell->contentView()->addSubview(l);
            label = l.get();
        }
        label->setTextContainer(rows[size_t(ip.row)]);
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& ip) override {
        // Row height comes from the text laid out in makeRow, plus 3.
        return rows[size_t(ip.row)]->textHeight() + 3;
    }
};
} // namespace

static void BM_ReloadChatList65(benchmark::State& state) {
    auto src = std::make_shared<ChatRows>();
    // The 65 rows are built once before the loop, so only the reload, the scroll and the
    // visible-cell query are timed.
    for (int i = 0; i < 65; ++i) src->rows.push_back(makeRow(i));
    auto table = std::make_shared<TableView>(Rect{0, 0, 375, 300});
    table->setDataSource(src);
    table->setDelegate(src);
    for (auto _ : state) {
        table->reloadData();
        table->scrollToRowAtIndexPath({0, 64}, TableViewScrollPosition::Bottom, false);
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
}
BENCHMARK(BM_ReloadChatList65);

BENCHMARK_MAIN();
