#pragma once
// Number formatting by a decimal pattern ("0", "0.00"): the count of zeros after the point gives the
// fraction digits; rounding is to the nearest value, halves to the even digit, as the platform does.
#include <string>

namespace ui {

class NumberFormatter {
public:
    NumberFormatter() = default;
    explicit NumberFormatter(const std::string& pattern) { setPositiveFormat(pattern); }

    void setPositiveFormat(const std::string& pattern);
    const std::string& positiveFormat() const { return pattern_; }
    int fractionDigits() const { return fractionDigits_; }

    // The number as text; "NaN" for a value that is not a number.
    std::string stringFromNumber(double value) const;
    // The number the text formats to, rounded the same way (what a formatted text reads back as).
    double roundedValue(double value) const;

private:
    std::string pattern_ = "0";
    int fractionDigits_ = 0;
};

} // namespace ui
