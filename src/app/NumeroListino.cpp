/*
 * Derives the allowed range of price list numbers from the sale rows and applies it to data
 * fields, typed text and line edits. The range is queried at each check and not kept, so a list
 * added meanwhile counts at the next one.
 */
#include "app/NumeroListino.h"

#include "app/Dati.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/NumberFields.h"

#include <QSqlQuery>

#include <algorithm>

namespace app {

int NumeroListini()
{
    QSqlQuery q = Dati->Database2->Run(QStringLiteral("select max(listino) from listcli"));
    // Without sale rows max() gives one null row, read as 0, which the next line raises to 1.
    const int massimo = db::Avanti(q) ? q.value(0).toInt() : 0;
    return std::max(1, massimo);
}

NumberLimits LimitiListino(int listini, UsoListino uso)
{
    // With 3 lists: 1 to 3 by default, 0 to 3 with zero, 1 to 4 with nuovo.
    return NumberLimits::SmallInt().Between(uso.zero ? 0 : 1, uso.nuovo ? listini + 1 : listini);
}

NumberLimits LimitiListino(UsoListino uso)
{
    return LimitiListino(NumeroListini(), uso);
}

void ControllaListino(const QVariant &valore, const QString &nome, UsoListino uso)
{
    if (valore.isNull() || !valore.isValid()) return;
    const TypedNumber letto = ReadTypedNumber(valore.toString(), LimitiListino(uso), nome);
    if (letto.Refused()) throw db::Error(letto.refusal, db::ServerFault::OutOfRange);
}

bool ListinoAccettato(const QString &testo, const QString &nome, UsoListino uso)
{
    const TypedNumber letto = ReadTypedNumber(testo, LimitiListino(uso), nome);
    if (letto.Refused()) ui::MessageDlg(letto.refusal, ui::DialogType::Warning, ui::mbOk);
    return !letto.Refused();
}

db::Field &RegolaListino(db::Field &field, UsoListino uso)
{
    // The handler outlives this call, so it holds its own copy of uso.
    field.OnValidate.Add(
        [uso](db::Field &f, const QVariant &valore) { ControllaListino(valore, f.DisplayLabel(), uso); });
    return field;
}

void CampoListino(QLineEdit *edit, UsoListino uso, const QString &caption)
{
    ui::NumberField(
        edit, [uso] { return LimitiListino(uso); }, caption);
}

} // namespace app
