/*
 * Implements rectangle tests and set operations, plus affine rotation, composition, inversion and
 * rectangle mapping, and the number formatting behind toString. Rectangle edges come from
 * minX/maxX/minY/maxY, so contains and the bounds arithmetic also accept negative widths or
 * heights. Intersection and union, however, go through isEmpty, which counts any negative size as
 * empty.
 */
#include "platform/ui/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {


bool Rect::contains(Point p) const {
    // Half-open: a point on maxX or maxY is outside, so {0,0,10,10} excludes {10,5} but includes
    // {0,5}.
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& r) const {
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const {
    return !intersection(r).isEmpty();
}

Rect Rect::intersection(const Rect& r) const {
    double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
    // Touching or disjoint rectangles give the default zero rect, so {0,0,10,10} with {10,0,5,5}
    // is empty rather than a zero-width strip.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(const Rect& r) const {
    // An empty side (zero or negative size) is ignored rather than stretching the union out to its
    // origin.
    if (isEmpty()) return r;
    if (r.isEmpty()) return *this;
    double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
    double x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::insetBy(double dx, double dy) const {
    // Standardizes first, so a rectangle given with negative size still shrinks inward; an inset
    // larger than half the size gives a negative width or height.
    Rect s = standardized();
    return {s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy};
}

Rect Rect::inset(const EdgeInsets& e) const {
    // Unlike insetBy this does not standardize, so negative sizes are inset as given.
    return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right, size.height - e.top - e.bottom};
}

AffineTransform AffineTransform::makeRotation(double r) {
    double c = std::cos(r), s = std::sin(r);
    // Snap the tiny residues of quarter turns so frames stay exact.
    auto snap = [](double v) { return std::fabs(v) < 1e-12 ? 0.0 : v; };
    // At a quarter turn cos returns about 6e-17; snapping makes it exactly 0, so rotated frames
    // keep integral values.
    return {snap(c), snap(s), snap(-s), snap(c), 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    return {a * t.a + b * t.c,       a * t.b + b * t.d,       c * t.a + d * t.c,
            c * t.b + d * t.d,       tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::inverted() const {
    // A singular transform (determinant 0) is returned unchanged instead of inverted.
    double det = a * d - b * c;
    if (det == 0) return *this;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Rect AffineTransform::apply(const Rect& r) const {
    Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                  apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    // Bounds start at the first corner and take min/max over all four, which covers rotations and
    // flips; e.g. a 90° rotation maps {0,0,10,20} to {-20,0,20,10}.
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

static std::string num(double v) {
    // Magnitudes under 5e-10 print as 0, hiding floating residue such as 1e-16 left over from
    // transforms.
    if (std::fabs(v) < 5e-10) v = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

std::string toString(Point p) { return "{" + num(p.x) + ", " + num(p.y) + "}"; }
std::string toString(Size s) { return "{" + num(s.width) + ", " + num(s.height) + "}"; }
std::string toString(const Rect& r) { return "{" + toString(r.origin) + ", " + toString(r.size) + "}"; }

} // namespace ui
