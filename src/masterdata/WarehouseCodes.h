#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <QVariant>

namespace db {
class Database;
class Dataset;
} // namespace db

// Rules of the warehouse code tables (stock causali, departments, eco-contributions), kept apart
// from their editors so that other forms and the tests use them on datasets alone.
namespace masterdata {

// --- Stock causali (CODMAG) --------------------------------------------------------------------
// The multiplier of the movement quantities when stock is summed: 1 for a load ("Carico"),
// -1 for anything else (an unload, or no type at all).
int Moltiplicatore(const QString &tipoMov);
// The price-list updates and the purchase-information flag apply to purchase causali only.
bool CausaleAggiornaListini(const QString &causale);
// A new causale does not count for statistics; every post sets the multiplier from the type.
void InstallCodMagRules(db::Dataset &codMag);

// --- Departments (REPARTI) ---------------------------------------------------------------------
extern const QString kRepartoConArticoli; // "Esistono articoli collegati a questo reparto. ..."
// Articles filed under the department.
int ArticoliDelReparto(db::Database &database, int codRep);
// A new department takes the VAT code of the current row of `iva` and "N" for its three flags;
// a department with articles cannot be deleted (its sub-families are not checked).
void InstallRepartiRules(db::Dataset &reparti, db::Dataset *iva);

// --- Eco-contributions (RAEE) -------------------------------------------------------------------
// The VAT rate of the eco-contributions: ALI_IVA of the code `codIva` (PUNTATORI.AliquotaIvaRaee)
// in the VAT list; 0 when the code is not there.
double AliquotaRaee(db::Dataset &iva, const QVariant &codIva);
// The amount without VAT of an amount with VAT at the rate, and the other way round.
Money ImportoIvaEsclusa(Money ivaCompresa, double aliquota);
Money ImportoIvaCompresa(Money ivaEsclusa, double aliquota);

} // namespace masterdata
