#include "platform/core/LimiteImporti.h"

#include "platform/core/Money.h"

#include <cmath>
#include <limits>

bool EntroImporti(double value)
{
    // The largest whole number of units, exact as a double (below 2^53).
    constexpr double limit = double(std::numeric_limits<qint64>::max() / Money::Scale);
    return std::isfinite(value) && std::abs(value) <= limit;
}
