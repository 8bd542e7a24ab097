#pragma once

#include "platform/core/TypedNumber.h"

namespace app {

// What a field that names a sale price list takes: a whole number from 1 up to the highest list
// number the lists' column (LISTCLI.LISTINO) holds; a negative list or one past the column has no
// rows and is refused by the field's caption. `zero` also admits 0, for the fields where 0 (or
// nothing) stands for list 1 or for no list.
NumberLimits LimitiListino(bool zero = false);

} // namespace app
