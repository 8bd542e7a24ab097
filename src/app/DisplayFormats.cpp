/*
 * Turns two decimals settings into masks: with decimali 2 and decimaliPrezzo 0, prices too are
 * edited with two decimals.
 */
#include "app/DisplayFormats.h"

#include "app/Calcoli.h"

namespace app {

DisplayFormats BuildDisplayFormats(int decimali, int decimaliPrezzo)
{
    DisplayFormats formats;
    formats.display = DisplayMask(decimali);
    formats.edit = EditMask(decimali);
    formats.editPrezzo = EditMask(decimaliPrezzo > 0 ? decimaliPrezzo : decimali);
    return formats;
}

} // namespace app
