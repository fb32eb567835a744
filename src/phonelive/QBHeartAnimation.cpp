/*
 * Draws and flies the floating heart. random feeds every random choice through a replaceable
 * function-local source, falling back to a Mersenne Twister seeded once. drawHeartInRect records
 * the outline as path elements. animateInView runs four animations at once: a spring pop-in, a
 * 6-second tilt, a position path sampled from one cubic curve, and a 6-second fade whose
 * completion removes the heart.
 */
#include "phonelive/QBHeartAnimation.h"

#include <cmath>
#include <random>

namespace {

QBHeartAnimation::RandomSource& source() {
    static QBHeartAnimation::RandomSource s;
    return s;
}

// A cubic curve sampled for the key frames of the flight.
std::vector<ui::Point> sampleCubic(ui::Point p0, ui::Point c1, ui::Point c2, ui::Point p1, int steps) {
    std::vector<ui::Point> points;
    points.reserve(size_t(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        // These are the cubic's Bernstein weights; with 24 steps this yields 25 points, the first
        // equal to p0 and the last to p1.
        double t = double(i) / steps, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        points.push_back({a * p0.x + b * c1.x + c * c2.x + d * p1.x, a * p0.y + b * c1.y + c * c2.y + d * p1.y});
    }
    return points;
}

} // namespace

void QBHeartAnimation::setRandomSource(RandomSource s) { source() = std::move(s); }

uint32_t QBHeartAnimation::random(uint32_t bound) {
    if (bound == 0) return 0;
    // A supplied source's result is reduced modulo bound, so values past the range still land in 0
    // to bound - 1.
    if (source()) return source()(bound) % bound;
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(engine);
}

QBHeartAnimation::QBHeartAnimation(const ui::Rect& frame)
    : ui::View(frame), strokeColor(ui::Color::white()),
      fillColor(ui::Color::rgb(random(255), random(255), random(255))) {
    setBackgroundColor(ui::Color::clear());
}

void QBHeartAnimation::drawRect(const ui::Rect& rect) { drawHeartInRect(rect); }

void QBHeartAnimation::drawHeartInRect(const ui::Rect& rect) {
    double w = rect.size.width, h = rect.size.height;
    // Example for a 36 by 36 rect: r 7, c 18, y 15 and tip (18, 32). The two arcs span x 4 to 18
    // and 18 to 32, so the lobes end 4 points inside each side.
    double r = std::floor((w - 8) / 4);
    double c = std::floor(w / 2);
    double y = std::floor(h / 2.4);
    ui::Point tip{c, h - 4};
    auto move = [](ui::Point to) {
        PathElement e;
        e.kind = PathElement::Move;
        e.to = to;
        return e;
    };
    auto quad = [](ui::Point to, ui::Point control) {
        PathElement e;
        e.kind = PathElement::Quad;
        e.to = to;
        e.control = control;
        return e;
    };
    auto arc = [](ui::Point centre, double radius) {
        PathElement e;
        e.kind = PathElement::Arc;
        e.centre = centre;
        e.radius = radius;
        e.startAngle = M_PI;
        e.endAngle = 0;
        e.clockwise = true;
        return e;
    };
    heartPath = {move(tip), quad({4, y}, {4, y + r}), arc({r + 4, y}, r), arc({3 * r + 4, y}, r),
                 quad(tip, {4 * r + 4, y + r})};
    lineWidth = 1;
    roundCapsAndJoins = true;
}

void QBHeartAnimation::animateInView(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    auto heart = std::static_pointer_cast<QBHeartAnimation>(self());
    setNeedsDisplay();

    // Pop in.
    setTransform(ui::AffineTransform::makeScale(0, 0));
    setAlpha(0);
    ui::View::animateSpring(0.5, 0, 0.6, 0.8, ui::AnimationOptionCurveEaseOut, [heart] {
        heart->setTransform(ui::AffineTransform::identity());
        heart->setAlpha(0.9);
    });

    // Tilt, left or right.
    double s = random(2) == 0 ? 1 : -1;
    uint32_t j = random(10);
    // The angle is pi over 16 to 17.8, and its sign s also sets which side the end point lies on.
    tiltAngle = s * M_PI / (16 + 0.2 * j);
    ui::View::animate(6.0, [heart] { heart->setTransform(ui::AffineTransform::makeRotation(heart->tiltAngle)); });

    // The flight: one cubic curve from where the owner put the heart to a point in the upper part.
    double w = width(), H = view->height();
    ui::Point start = center();
    // The end x moves up to 2w - 1 points in the tilt's direction, and the end y falls between H/6
    // and H/6 plus a quarter of H. A width below 0.5 makes the bound 0, so random returns 0.
    endPoint = {start.x + s * random(uint32_t(2 * w)), H / 6 + random(uint32_t(std::floor(H / 4)))};
    double t = random(2) == 0 ? 1 : -1;
    double m = (w / 2 + random(uint32_t(2 * w))) * t;
    double q = std::max({endPoint.y, w, double(random(uint32_t(8 * w)))});
    controlPoint1 = {start.x + m, H - q};
    controlPoint2 = {start.x - 2 * m, q};
    ui::LayerAnimation path;
    path.keyPath = "position";
    path.path = sampleCubic(start, controlPoint1, controlPoint2, endPoint, 24);
    path.timingFunction = "linear";
    // The path runs 6 seconds plus the end point's share of the container height.
    path.duration = 6 + endPoint.y / H;
    layer().addAnimation(path, "positionOnPath");

    // Fade out, then leave the container (the completion holds the heart until then).
    ui::View::animate(6.0, [heart] { heart->setAlpha(0); }, [heart](bool) { heart->removeFromSuperview(); });
}
