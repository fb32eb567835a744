#include "KitsFixture.h"

#include "platform/kits/BannerCarousel.h"
#include "platform/kits/ImageCache.h"

namespace {
struct Picks : kits::BannerCarouselDelegate {
    std::vector<long> picked;
    void didSelectItemAtIndex(kits::BannerCarousel&, long i) override { picked.push_back(i); }
};
} // namespace

TEST_F(KitsTest, CarouselScrollsEndlesslyAndReportsTheBannerShown) {
    kits::ImageCache::shared().setDownloader([](const std::string&, auto done) { done(false, ""); });
    Picks p;
    auto c = std::make_shared<kits::BannerCarousel>(ui::Rect(0, 0, 375, 144), &p);
    c->setAutoScrollTimeInterval(5);
    c->setPageControlAliment(kits::PageDotsAlignment::Right);
    c->setImageURLStringsGroup({"http://img/1.jpg", "http://img/2.jpg", "http://img/3.jpg"});
    c->setTitlesGroup({"一", "二", "三"});
    EXPECT_TRUE(c->pageDotsVisible());
    EXPECT_EQ(c->titleLabel()->text(), "   一");
    advance(5);
    EXPECT_EQ(c->currentIndex(), 1);
    advance(10);
    EXPECT_EQ(c->currentIndex(), 0);  // wrapped round
    EXPECT_EQ(c->imageView()->imageUrl(), "http://img/1.jpg");
    c->selectCurrent();
    EXPECT_EQ(p.picked, (std::vector<long>{0}));

    c->setImageURLStringsGroup({"http://img/only.jpg"});
    EXPECT_FALSE(c->pageDotsVisible());
    advance(20);
    EXPECT_EQ(c->currentIndex(), 0);
    c->setImageURLStringsGroup({});
    c->selectCurrent();  // nothing to pick
    EXPECT_EQ(p.picked.size(), 1u);
    kits::ImageCache::shared().reset();
}

TEST_F(KitsTest, CarouselTimerStopsWithTheCarousel) {
    size_t before = base::RunLoop::main().activeTimerCount();
    {
        auto c = std::make_shared<kits::BannerCarousel>(ui::Rect(0, 0, 375, 144), nullptr);
        c->setImageURLStringsGroup({"a", "b"});
        EXPECT_EQ(base::RunLoop::main().activeTimerCount(), before + 1);
    }
    EXPECT_EQ(base::RunLoop::main().activeTimerCount(), before);
}
