#pragma once

#include "platform/core/TypedNumber.h"

#include <QString>

class QLineEdit;

namespace db {
class Field;
}

namespace app {

// What a field that names a sale price list takes. The company's lists run from 1 to the highest
// list number its sale rows (LISTCLI.LISTINO) hold, and list 1 is always there: a list past them,
// 0 or a negative number has no prices, and a customer, a setting or a job pointed at it would
// price at nothing.
struct UsoListino {
    // 0 also stands, for the fields where 0 means "no list" or "list 1".
    bool zero = false;
    // The field writes prices into its list, so it may open the next one (highest + 1).
    bool nuovo = false;
};
inline constexpr UsoListino kListinoOZero{true, false};
inline constexpr UsoListino kListinoNuovo{false, true};
inline constexpr UsoListino kListinoOZeroONuovo{true, true};

// The highest list number the company's sale rows hold, at least 1.
int NumeroListini();

NumberLimits LimitiListino(int listini, UsoListino uso = {});
// On the lists the company holds now.
NumberLimits LimitiListino(UsoListino uso = {});

// Throws db::Error naming `nome` when `valore` is no list the field may take; an empty value is the
// field's own business (required or not).
void ControllaListino(const QVariant &valore, const QString &nome, UsoListino uso = {});

// Whether `testo` names a list the field may take; otherwise shows the refusal naming `nome`.
bool ListinoAccettato(const QString &testo, const QString &nome, UsoListino uso = {});

// A data field that names a list refuses any other value as it is set, whoever sets it: a form, a
// file read, a setting copied from a profile. The refusal names the field's label.
db::Field &RegolaListino(db::Field &field, UsoListino uso = {});

// A plain line edit for a list number: the number fields' rule, on the lists there are when the
// user leaves it.
void CampoListino(QLineEdit *edit, UsoListino uso = {}, const QString &caption = {});

} // namespace app
