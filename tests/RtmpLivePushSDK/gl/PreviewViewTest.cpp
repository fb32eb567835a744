// The preview on llvmpipe: what it shows of a frame, its two buffer slots, and nothing while in the background.
#include "RtmpLivePushSDK/livecore/ios/LivePreviewView.h"
#include "platform/base/RunLoop.h"
#include "platform/media/GLContext.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using livecore::LivePreviewView;

// A BGRA buffer whose red grows 8 per column and green 8 per row (blue 128), so a pixel tells where it came from.
media::PixelBufferPtr ramp(int w, int h) {
    media::PixelBufferPtr pb(media::PixelBuffer::create(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = static_cast<uint8_t*>(pb->baseAddress()) + y * pb->bytesPerRow() + 4 * x;
            p[0] = 128;
            p[1] = uint8_t(8 * y);
            p[2] = uint8_t(8 * x);
            p[3] = 255;
        }
    return pb;
}

void paint(media::PixelBuffer* pb, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = 0; y < pb->height(); ++y)
        for (int x = 0; x < pb->width(); ++x) {
            uint8_t* p = static_cast<uint8_t*>(pb->baseAddress()) + y * pb->bytesPerRow() + 4 * x;
            p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
        }
    pb->markWritten();
}

media::PixelBufferPtr solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    media::PixelBufferPtr pb(media::PixelBuffer::create(w, h));
    paint(pb.get(), r, g, b);
    return pb;
}

class PreviewView : public ::testing::Test {
protected:
    void SetUp() override {
        base::RunLoop::main();  // the test's thread is the main thread
        view_ = std::make_shared<LivePreviewView>();
        ASSERT_TRUE(view_->hasContext());
    }
    void TearDown() override {
        auto& app = ui::Application::shared();
        if (app.applicationState() == ui::ApplicationState::Background) app.enterForeground();
        view_.reset();
        base::RunLoop::main().drain();
        EXPECT_EQ(media::GLContext::liveCount(), 0);
        EXPECT_EQ(media::glObjectCount(), 0);
    }
    // Hands a frame over as the mixer's thread does and lets the main loop draw it.
    void show(media::PixelBuffer* pb) {
        view_->drawFrame(pb);
        base::RunLoop::main().drain();
    }
    // The presented picture's pixel (r, g, b), top row first.
    std::vector<int> shownAt(int x, int y) {
        const media::PlayerFrame f = view_->frames().latest();
        const uint8_t* p = &f.rgba[(size_t(y) * size_t(f.width) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    std::shared_ptr<LivePreviewView> view_;
};

TEST_F(PreviewView, FillsTheViewKeepingTheAspectCroppingTwoSidesAndShowsTheFirstRowOnTop) {
    // The phone's case: a 1280 x 720 frame in a 375 x 667 view is scaled by 0.9264, so the quad spans 3.162
    // widths of the view and its left and right parts are cut off.
    const glm::mat4 phone = LivePreviewView::fillMatrix(1280, 720, 375, 667);
    EXPECT_NEAR(phone[0][0], 3.162, 0.001);
    EXPECT_NEAR(phone[1][1], -1, 1e-6);
    EXPECT_EQ(phone[3], glm::vec4(0, 0, 0, 1)) << "centred";

    const struct {
        const char* what;
        int w, h, W, H;
    } cases[] = {
        {"a wider frame loses its sides", 32, 8, 8, 8},
        {"a taller frame loses its top and bottom", 8, 32, 8, 8},
        {"a frame of the view's shape fills it exactly", 8, 8, 8, 8},
        {"a smaller frame is scaled up and cropped", 16, 4, 8, 8},
        {"a larger frame is scaled down", 16, 16, 8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view_->setFrame(ui::Rect(0, 0, c.W, c.H));
        auto frame = ramp(c.w, c.h);
        const uint64_t before = view_->frames().frameCount();
        show(frame.get());
        ASSERT_EQ(view_->frames().frameCount(), before + 1);
        const media::PlayerFrame shown = view_->frames().latest();
        ASSERT_EQ(shown.width, c.W);
        ASSERT_EQ(shown.height, c.H);
        // View pixel (X, Y) samples the frame at (X + 0.5) / s + (w - W / s) / 2 - 0.5, likewise in y, with s the
        // larger of the two scales; the ramps give that place back, interpolated.
        const double s = std::max(double(c.W) / c.w, double(c.H) / c.h);
        for (int Y = 0; Y < c.H; ++Y)
            for (int X = 0; X < c.W; ++X) {
                const double bx = (X + 0.5) / s + (c.w - c.W / s) / 2 - 0.5;
                const double by = (Y + 0.5) / s + (c.h - c.H / s) / 2 - 0.5;
                const auto px = shownAt(X, Y);
                const std::string at = "at " + std::to_string(X) + "," + std::to_string(Y);
                EXPECT_NEAR(px[2], 128, 1) << at << ": the frame covers the whole view";
                if (bx >= 0 && bx <= c.w - 1) EXPECT_NEAR(px[0], 8 * bx, 1.5) << at;
                if (by >= 0 && by <= c.h - 1) EXPECT_NEAR(px[1], 8 * by, 1.5) << at;
            }
    }
}

TEST_F(PreviewView, TwoAlternatingBuffersGetATextureEachAndNoMore) {
    view_->setFrame(ui::Rect(0, 0, 4, 4));
    auto a = solid(4, 4, 255, 0, 0), b = solid(4, 4, 0, 0, 255), c = solid(4, 4, 0, 255, 0);
    const struct {
        const char* what;
        media::PixelBuffer* buffer;
        long textures;
        std::vector<int> shown;
        bool rewrite = false;
    } steps[] = {
        {"first buffer", a.get(), 1, {255, 0, 0}},
        {"second buffer", b.get(), 2, {0, 0, 255}},
        {"the first again, from its slot", a.get(), 2, {255, 0, 0}},
        {"the second again", b.get(), 2, {0, 0, 255}},
        {"the same buffer twice in a row", b.get(), 2, {0, 0, 255}},
        {"the first, drawn over meanwhile", a.get(), 2, {255, 255, 255}, true},
        {"a third buffer takes the second's slot", c.get(), 3, {0, 255, 0}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.rewrite) paint(step.buffer, 255, 255, 255);
        const uint64_t before = view_->frames().frameCount();
        show(step.buffer);
        EXPECT_EQ(view_->frames().frameCount(), before + 1);
        EXPECT_EQ(view_->texturesCreated(), step.textures);
        EXPECT_EQ(shownAt(2, 2), step.shown);
    }
    // Each slot holds its buffer, and so does the slot's texture; the buffer put out of its slot is let go.
    EXPECT_EQ(a->retainCount(), 3);
    EXPECT_EQ(b->retainCount(), 1);
    EXPECT_EQ(c->retainCount(), 3);
    view_.reset();
    base::RunLoop::main().drain();
    EXPECT_EQ(a->retainCount(), 1);
    EXPECT_EQ(c->retainCount(), 1);
}

TEST_F(PreviewView, InTheBackgroundNothingIsDrawnOrHeldAndTheNextFrameAfterShows) {
    auto& app = ui::Application::shared();
    view_->setFrame(ui::Rect(0, 0, 4, 4));
    auto red = solid(4, 4, 255, 0, 0), blue = solid(4, 4, 0, 0, 255);
    show(red.get());
    ASSERT_EQ(view_->frames().frameCount(), 1u);

    app.enterBackground();
    show(blue.get());
    EXPECT_EQ(view_->frames().frameCount(), 1u);
    EXPECT_EQ(blue->retainCount(), 1) << "a frame arriving in the background is not kept";
    EXPECT_EQ(view_->texturesCreated(), 1);

    // A draw already on its way when the application leaves is not presented.
    app.enterForeground();
    view_->drawFrame(blue.get());
    app.enterBackground();
    base::RunLoop::main().drain();
    EXPECT_EQ(view_->frames().frameCount(), 1u);
    EXPECT_EQ(shownAt(2, 2), (std::vector<int>{255, 0, 0}));

    app.enterForeground();
    show(blue.get());
    EXPECT_EQ(view_->frames().frameCount(), 2u);
    EXPECT_EQ(shownAt(2, 2), (std::vector<int>{0, 0, 255}));
}

} // namespace
