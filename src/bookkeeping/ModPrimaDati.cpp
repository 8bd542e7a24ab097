/*
 * Holds journal templates and their lines in two linked tables and copies them into a journal
 * entry or builds them from one. Apri must come first; afterwards the lines follow whichever
 * template is current. Registra and Abbandona are the two ways to end typing, storing or dropping
 * the line and the name together. The codes of templates begun here are collected in m_nuovi, so
 * that Abbandona can later remove those left without lines.
 */
#include "bookkeeping/ModPrimaDati.h"

#include "app/Dati.h"
#include "bookkeeping/Primanota.h"
#include "bookkeeping/RPrimaCerca.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bookkeeping {

ModelliPrimanota::ModelliPrimanota(TDati &dati, QObject *parent)
    : QObject(parent), m_dati(dati), m_nomi(std::make_unique<NomiConti>(*dati.Database2))
{
    ModPrima = new db::Table(dati.Database1, QStringLiteral("MODPRIMA"), this);
    ModPrima->SetIndexFieldNames(QStringLiteral("DES_SCHEMA"));
    ModPrima->AddField(QStringLiteral("Des_Schema"))
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Descrizione Modello"));
    ModPrima->OnNewRecord = [this](db::Dataset &ds) {
        const int codSchema = m_dati.Puntatore(QStringLiteral("cod_schema"), QStringLiteral("W"));
        ds.FieldByName(QStringLiteral("Cod_Schema")).SetAsInteger(codSchema);
        // Noted when the record is begun, not when it is posted. A template cancelled before
        // posting does no harm in the list, since the DELETE in Abbandona finds no row for it.
        m_nuovi << codSchema;
    };

    DettPrima = new db::Table(dati.Database1, QStringLiteral("DETTPRIMA"), this);
    DettPrima->SetIndexFieldNames(QStringLiteral("COD_SCHEMA;COD_MAS;COD_SUB"));
    // Refused by the grid column a clerk sees.
    DettPrima->AddField(QStringLiteral("Cod_Mas")).SetRequired(true).SetDisplayLabel(QStringLiteral("Conto"));
    DettPrima->AddField(QStringLiteral("Segno"))
        .SetDisplayLabel(QStringLiteral("AD"))
        .SetEditMask(QStringLiteral(">C;1;_"))
        .OnValidate = [](db::Field &, const QVariant &value) {
        // An empty sign passes. The comparison is exact, so "A" and "D" are accepted while "a" or
        // "X" raises the error before the value is taken.
        const QString segno = value.toString();
        if (!segno.isEmpty() && segno != QLatin1String("A") && segno != QLatin1String("D"))
            throw db::Error(testi::ValoreNonCorretto);
    };
    // These two are not columns of DETTPRIMA: m_nomi, which works on Database2, fills them in for
    // each line.
    DettPrima->AddCalcField(QStringLiteral("Conto"), db::FieldType::String, 30);
    DettPrima->AddCalcField(QStringLiteral("Partita"), db::FieldType::String, 40);
    DettPrima->OnCalcFields = [this](db::Dataset &ds) { m_nomi->Calcola(ds); };
    DettPrima->OnNewRecord = [this](db::Dataset &ds) {
        // A new line starts with the template's name as its description. Registra therefore cannot
        // take a filled description as a sign that the user typed something.
        if (ModPrima->Active() && !ModPrima->IsEmpty())
            ds.FieldByName(QStringLiteral("Descrizione"))
                .SetValue(ModPrima->FieldByName(QStringLiteral("Des_Schema")).Value());
    };
    // Ties the lines to the current template. Importa sets no Cod_Schema on the lines it appends
    // and relies on this link for it.
    DettPrima->SetMasterFields(ModPrima, QStringLiteral("Cod_Schema"));
}

ModelliPrimanota::~ModelliPrimanota() = default;

void ModelliPrimanota::Apri()
{
    ModPrima->Open();
    DettPrima->Open();
}

void ModelliPrimanota::Applica(Primanota &journal)
{
    if (ModPrima->IsEmpty()) return;
    struct Riga {
        QVariant codMas, codSub, descrizione, segno;
    };
    QList<Riga> righe;
    // Reads the lines by row number, without moving the current line, and collects them all before
    // the first one is written to the journal.
    const int count = DettPrima->RecordCount();
    for (int row = 0; row < count; ++row) {
        auto value = [&](const char *name) {
            return DettPrima->ValueAt(row, DettPrima->FieldByName(QLatin1String(name)).Index());
        };
        righe << Riga{value("COD_MAS"), value("COD_SUB"), value("DESCRIZIONE"), value("SEGNO")};
    }
    // Lines typed into an open template sit where they were appended until it is read again.
    std::stable_sort(righe.begin(), righe.end(), [](const Riga &a, const Riga &b) {
        // Orders by ledger, then sub-account: (10,2), (5,7), (5,1) become (5,1), (5,7), (10,2). A
        // null code counts as 0 and comes first, and lines on the same account keep their order.
        return std::pair(a.codMas.toInt(), a.codSub.toInt()) < std::pair(b.codMas.toInt(), b.codSub.toInt());
    });
    db::Table &lines = *journal.Table2;
    // Taken once before the loop, so every line gets the same amount even though the entry grows
    // with each one. A balance of -150.00 puts 150.00 on each line; the side comes from SEGNO.
    const double importo = std::abs(journal.SaldoMovimento.ToDouble());
    for (const Riga &riga : righe) {
        lines.Append();
        lines.FieldByName(QStringLiteral("COD_MAS")).SetValue(riga.codMas);
        lines.FieldByName(QStringLiteral("COD_SUB")).SetValue(riga.codSub);
        lines.FieldByName(QStringLiteral("Descrizione")).SetValue(riga.descrizione);
        lines.FieldByName(QStringLiteral("SEGNO")).SetValue(riga.segno);
        lines.FieldByName(QStringLiteral("Importo")).SetAsFloat(importo);
        lines.Post();
    }
}

void ModelliPrimanota::Importa(Primanota &journal)
{
    ModPrima->Append();
    ModPrima->FieldByName(QStringLiteral("Des_Schema")).SetAsString(QStringLiteral("Nuovo modello"));
    // The template is stored before its lines are appended. If a line fails later, the template
    // and the lines already posted remain.
    ModPrima->Post();
    db::Table &lines = *journal.Table2;
    const int count = lines.RecordCount();
    for (int row = 0; row < count; ++row) {
        auto value = [&](const char *name) {
            return lines.ValueAt(row, lines.FieldByName(QLatin1String(name)).Index());
        };
        // Only lines marked with 1 are copied; a null mark reads as 0 and is skipped.
        if (value("Visualizza").toInt() != 1) continue;
        DettPrima->Append();
        DettPrima->FieldByName(QStringLiteral("Cod_Mas")).SetValue(value("COD_MAS"));
        DettPrima->FieldByName(QStringLiteral("Cod_Sub")).SetValue(value("COD_SUB"));
        DettPrima->FieldByName(QStringLiteral("Descrizione")).SetValue(value("Descrizione"));
        DettPrima->FieldByName(QStringLiteral("Segno")).SetValue(value("SEGNO"));
        DettPrima->Post();
    }
}

namespace {

// A closed table counts as not being edited, so its state is never asked for.
bool InModifica(const db::Dataset &dataset)
{
    return dataset.Active() &&
           (dataset.State() == db::DataSetState::Edit || dataset.State() == db::DataSetState::Insert);
}

} // namespace

void ModelliPrimanota::Registra()
{
    if (InModifica(*DettPrima)) {
        // Brings the text still being typed into the record first; the emptiness test below would
        // otherwise miss it.
        DettPrima->WritePending();
        // The description comes with the line: a line is typed when it has a ledger or a sign.
        const bool vuota = DettPrima->FieldByName(QStringLiteral("Cod_Mas")).IsNull() &&
                           DettPrima->FieldByName(QStringLiteral("Segno")).AsString().trimmed().isEmpty();
        // Only a new line is dropped for being empty. A stored line whose ledger and sign were
        // cleared goes to Post, where the required Cod_Mas refuses it, and that error also keeps
        // the name below from being stored.
        if (vuota && DettPrima->State() == db::DataSetState::Insert)
            DettPrima->Cancel();
        else
            DettPrima->Post();
    }
    if (InModifica(*ModPrima)) ModPrima->Post();
}

void ModelliPrimanota::Abbandona()
{
    if (InModifica(*DettPrima)) DettPrima->Cancel();
    if (InModifica(*ModPrima)) ModPrima->Cancel();
    if (m_nuovi.isEmpty()) return;
    db::Database &system = *m_dati.Database1;
    // The deletions succeed or fail together. After a failure m_nuovi is not cleared, so the codes
    // are still there for another attempt.
    db::Transaction transaction(system);
    // With templates 12 and 13 begun here and lines stored only for 12, the statement removes 13
    // and leaves 12. The code is passed twice, once for each placeholder.
    for (const int codSchema : std::as_const(m_nuovi))
        system.ExecSQL(QStringLiteral("DELETE FROM MODPRIMA WHERE COD_SCHEMA = ? AND NOT EXISTS "
                                      "(SELECT 1 FROM DETTPRIMA WHERE COD_SCHEMA = ?)"),
                       {codSchema, codSchema});
    transaction.Commit();
    m_nuovi.clear();
}

} // namespace bookkeeping
