#include "app/NumeroListino.h"

#include <limits>

namespace app {

NumberLimits LimitiListino(bool zero)
{
    return NumberLimits::SmallInt().Between(zero ? 0 : 1, std::numeric_limits<qint16>::max());
}

} // namespace app
