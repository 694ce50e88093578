#pragma once

#include <cmath>
#include <functional>

namespace pelorin::fullwave {

struct Minimum {
    double x;
    double value;
    int evaluations;
};

// The minimum of a function on [low, high] by golden-section search, to
// within `tolerance` in x, never evaluating a point twice: each step reuses
// one of the two inner points, which is what makes a costly function (a
// full-wave run) cheap to search. The function must be unimodal on the
// range for the minimum found to be the minimum.
inline Minimum GoldenSectionMinimum(const std::function<double(double)>& f, double low, double high,
                                    double tolerance)
{
    const double inverse = (std::sqrt(5.0) - 1.0) / 2.0; // 1 / golden ratio
    double a = low;
    double b = high;
    double c = b - inverse * (b - a);
    double d = a + inverse * (b - a);
    double fc = f(c);
    double fd = f(d);
    int evaluations = 2;
    while (b - a > tolerance) {
        if (fc < fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - inverse * (b - a);
            fc = f(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + inverse * (b - a);
            fd = f(d);
        }
        ++evaluations;
    }
    return fc < fd ? Minimum{c, fc, evaluations} : Minimum{d, fd, evaluations};
}

} // namespace pelorin::fullwave
