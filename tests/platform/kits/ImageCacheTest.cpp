/*
 * Tests the shared image cache against a local HTTP server whose handlers count hits, declare an
 * oversized picture, or answer 404. Views get a placeholder at once and the fetched picture later,
 * and repeat loads come from memory, then disk. Failures and non-web addresses leave the
 * placeholder, and leftover temporary files are swept at first use. The fixture runs the main loop
 * on the real clock because replies come over a real socket. It resets the cache around each test
 * so no entries carry over.
 */
#include "KitsFixture.h"

#include "platform/base/testing/ScopedHome.h"
#include "platform/kits/ImageCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "support/TestHttpServer.h"

#include <atomic>
#include <filesystem>
#include <fstream>

namespace {
// A PNG header is all the cache reads of a picture: 3 x 2 unless asked.
std::string png(uint32_t width = 3, uint32_t height = 2) {
    // The length 16 is given explicitly because the literal holds NUL bytes, and without it the
    // string would stop at the first one.
    std::string b("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // Each side is appended as four bytes, high byte first: a width of 3 gives 0, 0, 0, 3.
    for (uint32_t side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) b += char((side >> shift) & 0xFF);
    // The 16 signature bytes plus 8 size bytes plus 100 padding bytes make png() 124 bytes long,
    // the size diskCacheSize is checked against.
    return b + std::string(100, 'x');
}
} // namespace

class ImageCacheTest : public KitsTest {
protected:
    void SetUp() override {
        KitsTest::SetUp();
        base::RunLoop::main().useVirtualClock(false);
        // The cache is a process-wide singleton, so resetting it here and in TearDown keeps one
        // test's entries from serving the next.
        cache.reset();
        server.server().Get("/img.png", [this](const httplib::Request&, httplib::Response& r) {
            // The handler runs on a server thread while the test reads the count on its own
            // thread, hence the atomic counter.
            ++hits;
            // Closed after each reply, so stopping the server does not wait out a kept-alive connection.
            r.set_header("Connection", "close");
            r.set_content(png(), "image/png");
        });
        // 16384 x 16384 declared in a few bytes: 1 GiB once decoded.
        server.server().Get("/huge.png", [](const httplib::Request&, httplib::Response& r) {
            r.set_header("Connection", "close");
            r.set_content(png(16384, 16384), "image/png");
        });
        server.server().Get("/missing.png", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
        server.start();
    }
    void TearDown() override {
        cache.reset();
        // The image loader is global UI state, and clearing it keeps this test's loader out of
        // later tests.
        ui::setImageLoader(nullptr);
        KitsTest::TearDown();
    }
    base::testing::ScopedHome home;
    kits::ImageCache& cache = kits::ImageCache::shared();
    quibra::testing::TestHttpServer server;
    std::atomic<int> hits{0};
};

TEST_F(ImageCacheTest, FillsAViewFromTheNetworkThenFromMemoryAndDisk) {
    auto view = ui::View::make<ui::ImageView>();
    auto placeholder = ui::Image::named("zeririro_user_logo");
    std::string url = server.url("/img.png");
    kits::ImageCache::setImageWithURL(*view, url, placeholder);
    // The placeholder is set synchronously, and the download completes later on the run loop.
    EXPECT_EQ(view->image(), placeholder);
    // runUntil gives up after 5 seconds and returns false, which the assertion turns into a stop.
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return view->image().url == url; }, 5));
    EXPECT_EQ(view->image().size, (ui::Size{3, 2}));
    EXPECT_EQ(cache.diskCount(), 1u);
    EXPECT_EQ(cache.diskCacheSize(), png().size());

    auto again = ui::View::make<ui::ImageView>();
    kits::ImageCache::setImageWithURL(*again, url, placeholder);
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return again->image().url == url; }, 5));
    cache.clearMemory();
    auto third = ui::View::make<ui::ImageView>();
    kits::ImageCache::setImageWithURL(*third, url, placeholder);
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return third->image().url == url; }, 5));
    // The second view is served from memory. After clearMemory, the third view has to come from
    // disk, so the server saw one request.
    EXPECT_EQ(hits.load(), 1);  // memory, then disk

    bool cleared = false;
    cache.clearDisk([&] { cleared = true; });
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return cleared; }, 5));
    EXPECT_EQ(cache.diskCacheSize(), 0u);
}

TEST_F(ImageCacheTest, FailuresKeepThePlaceholderAndOnlyWebAddressesAreFetched) {
    auto placeholder = ui::Image::named("gift_default");
    // The cases are a 404, a file address that is never fetched, and a picture too large to
    // decode.
    for (std::string url : {server.url("/missing.png"), std::string("file:///etc/passwd"), server.url("/huge.png")}) {
        auto view = ui::View::make<ui::ImageView>();
        bool done = false;
        kits::ImageCache::setImageWithURL(*view, url, placeholder, [&](const ui::Image&) { done = true; });
        base::RunLoop::main().runUntil([&] { return done; }, 5);
        EXPECT_EQ(view->image(), placeholder) << url;
    }
    // Only the two web addresses became downloads.
    EXPECT_EQ(cache.downloads().size(), 2u);
    EXPECT_EQ(cache.diskCount(), 0u);
    EXPECT_FALSE(cache.isCachedInMemory(server.url("/huge.png")));

    auto button = std::make_shared<ui::Button>();
    // Buttons hold a picture per control state, and only the normal state is loaded here.
    kits::ImageCache::setImageWithURL(*button, server.url("/img.png"), ui::ControlStateNormal, placeholder);
    ASSERT_TRUE(base::RunLoop::main().runUntil(
        [&] { return button->imageForState(ui::ControlStateNormal).url == server.url("/img.png"); }, 5));
}

// A picture whose write was killed half-way is not counted or served: the cache folder is swept when a home's
// cache is first used.
TEST_F(ImageCacheTest, HalfWrittenPicturesOfAKilledWriteGoAtTheFirstUse) {
    const std::string folder = home.path() + "/Library/Caches/ImageCache";
    std::filesystem::create_directories(folder);
    const std::string leftover = folder + "/0123456789abcdef0123456789abcdef.tmp-Ab12Cd";
    std::ofstream(leftover) << "half a picture";
    // The count is the first use of the cache in this home, so the sweep removes the leftover
    // before counting.
    EXPECT_EQ(cache.diskCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    cache.storeImage(server.url("/img.png"), png());
    EXPECT_EQ(cache.diskCount(), 1u);
    EXPECT_EQ(cache.diskCacheSize(), png().size());
}
