#pragma once
// Points, sizes, rectangles, insets and 2-D affine transforms in points.
#include <algorithm>
#include <string>

namespace ui {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}
    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    Point center() const { return {midX(), midY()}; }

    // Width and height made non-negative, origin moved accordingly.
    Rect standardized() const { return {minX(), minY(), maxX() - minX(), maxY() - minY()}; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    // Half-open on the far edges, as the platform's hit tests are.
    bool contains(Point p) const;
    bool contains(const Rect& r) const;
    bool intersects(const Rect& r) const;
    Rect intersection(const Rect& r) const;
    Rect unionWith(const Rect& r) const;
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    Rect insetBy(double dx, double dy) const;
    Rect inset(const EdgeInsets& e) const;
};

// a b 0 / c d 0 / tx ty 1, applied to row vectors as the platform does.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const AffineTransform&) const = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform makeTranslation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static AffineTransform makeRotation(double radians);

    bool isIdentity() const { return *this == AffineTransform{}; }
    // this then t.
    AffineTransform concat(const AffineTransform& t) const;
    AffineTransform scale(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }
    AffineTransform translate(double x, double y) const { return makeTranslation(x, y).concat(*this); }
    AffineTransform rotate(double radians) const { return makeRotation(radians).concat(*this); }
    AffineTransform inverted() const;
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // Bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const;
};

// "{x, y}", "{w, h}", "{{x, y}, {w, h}}" with shortest decimals.
std::string toString(Point p);
std::string toString(Size s);
std::string toString(const Rect& r);

} // namespace ui
