/*
 * Attaches defaults and field checks to the datasets as callbacks, so they run while a record is
 * being edited. The Install functions set up these callbacks once per dataset. ControllaPagamento
 * is separate: it looks at a whole payment term, which checks on single fields cannot judge while
 * the user is still typing.
 */
#include "masterdata/BookkeepingCodes.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

namespace masterdata {

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be private to its source file.
const QString kValoreNonCorretto = QStringLiteral("Valore non corretto");
const QString kSommaPercentuali = QStringLiteral("La somma delle percentuali non è corretta.");
const QString kSottocontoImmediato =
    QStringLiteral("E' necessario specificare un sottoconto per il tipo di pagamento immediato.");

namespace {

// Builds the name of a numbered field: "PERC" and 2 give "PERC2".
QString Numbered(const char *prefix, int n)
{
    return QLatin1String(prefix) + QString::number(n);
}

} // namespace

void InstallMastriRules(db::Dataset &mastri)
{
    mastri.OnNewRecord = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("Economico"));
        ds.FieldByName(QStringLiteral("FONTE")).SetValue(QStringLiteral("Sottoconti"));
        ds.FieldByName(QStringLiteral("STATISTICHE")).SetValue(QStringLiteral("Nessuna"));
    };
}

void InstallSottocontiRules(db::Dataset &sottoconti, std::function<QString()> divisa)
{
    // The callback owns divisa and calls it for each new record, so the currency is the one
    // current at that moment. An empty function gives a null string.
    sottoconti.OnNewRecord = [divisa = std::move(divisa)](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("DIVISA")).SetValue(divisa ? divisa() : QString());
        ds.FieldByName(QStringLiteral("DARE")).SetAsFloat(0);
        ds.FieldByName(QStringLiteral("AVERE")).SetAsFloat(0);
    };
}

QVariant GruppoRegistrato(db::Dataset &sottocontiCondivisi, int codSub)
{
    // A closed list gives the same null as a missing sub-account, so callers cannot tell the two
    // apart.
    if (!sottocontiCondivisi.Active()) return QVariant();
    return sottocontiCondivisi.Lookup(QStringLiteral("COD_SUB"), codSub, QStringLiteral("COD_MAS"));
}

int SpostaRighePrimanota(db::Database &database, int codSub, int daMastro, int aMastro)
{
    // The values follow the order of the placeholders: new group first, then old group and
    // sub-account.
    return database.ExecSQL(
        QStringLiteral("update primanota set cod_mas = ? where cod_mas = ? and cod_sub = ?"),
        {aMastro, daMastro, codSub});
}

void InstallPagamentiRules(db::Dataset &pagamenti)
{
    pagamenti.OnNewRecord = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("TIPOSCADENZA")).Clear();
        for (const char *flag : {"FINE_MESE", "CONTRASSEGNO", "IMMEDIATO"})
            ds.FieldByName(QLatin1String(flag)).SetYes(false);
        ds.FieldByName(QStringLiteral("SCONTO")).SetAsFloat(0);
    };
    for (int n = 1; n <= 4; ++n) {
        db::Field &perc = pagamenti.AddField(Numbered("PERC", n));
        perc.SetDisplayFormat(QStringLiteral("##0"));
        // Captures n by value because the callback outlives the loop. The days must be entered
        // before the per cent: with SCAD2 at 0, setting PERC2 to 50 throws, while 0 passes.
        perc.OnValidate = [n](db::Field &field, const QVariant &value) {
            if (value.isNull()) return;
            const int per = value.toInt();
            if (per < 0 || per > 100) throw db::Error(kValoreNonCorretto);
            if (per > 0 && field.DataSet()->FieldByName(Numbered("SCAD", n)).AsInteger() == 0)
                throw db::Error(kValoreNonCorretto);
        };
        db::Field &scad = pagamenti.AddField(Numbered("SCAD", n));
        // Writing 0 here passes the PERC check above even though the days are already 0, because
        // that check asks for days only above 0.
        scad.OnChange = [n](db::Field &field) {
            if (field.AsInteger() == 0) field.DataSet()->FieldByName(Numbered("PERC", n)).SetAsInteger(0);
        };
    }
}

EsitoPagamento ControllaPagamento(const db::Dataset &pagamenti)
{
    int somma = 0;
    for (int n = 1; n <= 4; ++n)
        somma += pagamenti.FieldByName(Numbered("PERC", n)).AsInteger();
    // 50 + 50 passes and 30 + 30 + 30 = 90 fails; a sum of 0 means no instalments are split. This
    // test comes first, so a term that breaks both rules reports the percentages.
    if (somma != 0 && somma != 100) return EsitoPagamento::SommaPercentuali;
    if (pagamenti.FieldByName(QStringLiteral("IMMEDIATO")).IsYes() &&
        pagamenti.FieldByName(QStringLiteral("DISP_NOTA")).AsInteger() == 0)
        return EsitoPagamento::SottocontoMancante;
    return EsitoPagamento::Corretto;
}

} // namespace masterdata
