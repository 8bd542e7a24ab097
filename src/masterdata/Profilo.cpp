/*
 * Reads one integer from the workstation profile.
 */
#include "masterdata/Profilo.h"

#include "app/Dati.h"
#include "platform/db/Dataset.h"

namespace masterdata {

int ProfiloIntero(const char *column)
{
    db::Table *preferiti = Dati->Preferiti;
    // An empty profile gives 0 too, so callers can't tell it from a stored 0.
    if (!preferiti || !preferiti->Active() || preferiti->IsEmpty()) return 0;
    const db::Field *field = preferiti->FindField(QLatin1String(column));
    return field ? field->AsInteger() : 0;
}

} // namespace masterdata
