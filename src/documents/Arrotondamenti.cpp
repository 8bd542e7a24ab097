/*
 * Both functions round halves away from zero: to whole units, 2.5 gives 3 and -2.5 gives -3.
 */
#include "documents/Arrotondamenti.h"

#include "app/Calcoli.h"
#include "platform/core/Money.h"

namespace documents {

double ArrotondaImporto(double importo, int decimali)
{
    return app::RoundHalfAwayFromZero(importo, decimali);
}

double ArrotondaUnita(double valore)
{
    return RoundHalfAwayFromZero(valore, 0);
}

} // namespace documents
