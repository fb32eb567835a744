#pragma once
// One floating heart over the video: drawn in code in a random colour with a white outline, it pops in,
// tilts, drifts up a random curve, fades out and removes itself 6 seconds after animateInView. Colours,
// directions and path points come from one process-wide random source that tests can seed.
#include "platform/ui/Color.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QBHeartAnimation : public ui::View {
public:
    // A whole number drawn uniformly from 0 to bound - 1 (0 when bound is 0).
    using RandomSource = std::function<uint32_t(uint32_t bound)>;
    static void setRandomSource(RandomSource source);
    static uint32_t random(uint32_t bound);

    // One element of the drawn outline, in the drawing rectangle's coordinates.
    struct PathElement {
        enum Kind { Move, Quad, Arc } kind = Move;
        ui::Point to;        // Move, Quad: the end point
        ui::Point control;   // Quad
        ui::Point centre;    // Arc
        double radius = 0;   // Arc
        double startAngle = 0, endAngle = 0;
        bool clockwise = true;
    };

    explicit QBHeartAnimation(const ui::Rect& frame);

    void drawRect(const ui::Rect& rect) override;
    void drawHeartInRect(const ui::Rect& rect);
    // Starts the whole life of the heart in the container.
    void animateInView(const std::shared_ptr<ui::View>& view);

    ui::Color strokeColor;
    ui::Color fillColor;
    // The layer's anchor: the position point (center) is the middle of the bottom edge.
    ui::Point anchorPoint{0.5, 1.0};
    // The outline last drawn, its line width and whether caps and joins are round.
    std::vector<PathElement> heartPath;
    double lineWidth = 0;
    bool roundCapsAndJoins = false;
    // The flight drawn by animateInView: end point, control points and the tilt angle.
    ui::Point endPoint, controlPoint1, controlPoint2;
    double tiltAngle = 0;
};
