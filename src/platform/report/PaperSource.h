#pragma once

#include "platform/report/Printing.h"

#include <QPrinter>

namespace rep {

// The printer's paper source of a bin.
QPrinter::PaperSource PaperSourceOf(Bin bin);

} // namespace rep
