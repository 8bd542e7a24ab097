/*
 * Holds one journal registration in five local work tables (header, lines, documents, commissions,
 * due dates) while it is typed, and moves it between them and the server. Loading fills the copies
 * by SQL with the dataset events switched off; typing then runs field handlers that keep totals,
 * signs and the current line's details in step. Deleting while editing just hides rows, and
 * storing writes the visible ones and removes the hidden ones in a server transaction. The state
 * read at loading is compared before storing or deleting, so a change made elsewhere is refused.
 * The copies must exist before anything else is called.
 */
#include "bookkeeping/Primanota.h"
#include "bookkeeping/PrimanotaScadenze.h"
#include "bookkeeping/PrimanotaStato.h"
#include "bookkeeping/ScadenzaPresa.h"

#include "app/Calcoli.h"
#include "app/Contesa.h"
#include "app/CopieInUso.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "documents/BolleFatturate.h"
#include "documents/Riprendi.h"
#include "platform/core/Italian.h"
#include "platform/core/ValueText.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <optional>

namespace bookkeeping {

using namespace righe;

namespace {

// The protocol of a registration not stored yet: the number is taken as it is stored.
constexpr int kProtocolloDaAssegnare = 0;

// The registration as the clerk's window names it, by the protocol it shows (never by its
// internal number): the subject of a message about another workstation holding it.
QString MovimentoConteso(int protocollo)
{
    // Protocol 0 means that no number has been given yet, so the text names none: 0 gives "la
    // registrazione", 12 gives "il movimento protocollo 12".
    return protocollo == kProtocolloDaAssegnare
               ? QStringLiteral("la registrazione")
               : QStringLiteral("il movimento protocollo %1").arg(protocollo);
}

// The start of a refusal of a registration another workstation changed or deleted.
QString MovimentoCambiato(int protocollo)
{
    // Ends in a colon and a space because the callers append the reason, changed or deleted by
    // another workstation.
    return QStringLiteral("Movimento protocollo %1: ").arg(protocollo);
}

// The position in this list is the table index used throughout: 0 header, 1 lines, 2 documents, 3
// commissions, 4 due dates. The constructor, Nome and the SQL of loading and storing rely on it,
// so the order cannot change alone.
const QStringList kTemplates = {QStringLiteral("ConReg"), QStringLiteral("ConPri"), QStringLiteral("ConFat"),
                                QStringLiteral("ConPro"), QStringLiteral("ConSca")};
// Parallel to kTemplates: the same index must name the same kind of table, since Nome picks from
// either list by that index.
const QStringList kPrefixes = {QStringLiteral("Reg"), QStringLiteral("Pri"), QStringLiteral("Fat"),
                               QStringLiteral("Pro"), QStringLiteral("Sca")};

// Used with 2 decimals for the balance and with 4 for what is left of a due date.
double Arrotonda(double value, int decimals)
{
    return app::RoundHalfAwayFromZero(value, decimals);
}

// A prepared statement run once per row.
void Run(QSqlQuery &query, const QVariantList &values)
{
    // Values are bound by position, so the list must follow the order of the placeholders and fill
    // them all: a position left out would keep the value bound for the previous row.
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    // A failed row is raised as an exception, which takes the caller out before it reaches its
    // Commit.
    if (!query.exec()) throw db::ServerError(query.lastError());
}

// Work rows as the write-back sees them (every row, visible or not).
struct Riga {
    // The first number identifies the line and is what documents, commissions and due dates point
    // to; the protocol ties the line to its header and is 0 until the registration is numbered.
    int serieprima = 0, protocollo = 0;
    // Kept as variants so that a column left null in the work table is written back as null
    // instead of becoming 0 or an empty text.
    QVariant descrizione, importo, codMas, codSub, segno;
    bool visibile = true;
};
// A commission as it is written back. Scaling changes this copy in memory, so an attempt that is
// rolled back leaves the work table with the typed figures.
struct Provvigione {
    int serieprovv = 0;
    int serieprima = 0;  // of its line
    // Positions: 0 Serieprovv, 1 Protocollo, 2 Serieprima, 3 Base_Provv, 4 Perc_Provv, 5 Provvig,
    // 6 Extra, 7 Cod_Sub. The scaling, the numbering and the final UPDATE address them by these
    // numbers.
    QVariantList values; // the columns of the SELECT below, in order
    bool visibile = true;
    // Set when storing scales or drops the commission, which marks it as a row whose work copy
    // must be updated after the server commit.
    bool scalata = false;
};
// A due date as it is written back. One that refers to another due date is a settlement: it is
// applied to that due date and not stored itself.
struct RigaScadenza {
    int seriescad = 0;
    int serieprima = 0; // of its line
    // Positions that later steps use: 1 Protocollo, 3 Rata, 8 Rifscad, 11 Scadenza. The order is
    // that of the INSERT into SCADENZE, which takes the list whole.
    QVariantList values;
    bool visibile = true;
};

} // namespace

// The positions are compared with the constants Generico, Documento, Pagamento and Fattura, and
// NuovoDocumento relies on Fattura and Reg.Cassa coming after Pagamento. The texts are what
// TipoReg stores, so changing one makes stored registrations unrecognised.
const QStringList &TipiRegistrazione()
{
    static const QStringList tipi = {QStringLiteral("Generico"), QStringLiteral("Documento"),
                                     QStringLiteral("Pagamento"), QStringLiteral("Fattura"),
                                     QStringLiteral("Reg.Cassa")};
    return tipi;
}

// Gives -1 for a text that is not in the list. Blanks around it are trimmed first, while upper and
// lower case must match.
int PosizioneTipo(const QString &tipoReg)
{
    return int(TipiRegistrazione().indexOf(tipoReg.trimmed()));
}

// The base class is initialised before the members, so the joined text for what() is built before
// the list is moved into m_messages. The list keeps the messages apart and in order.
PrimanotaError::PrimanotaError(QStringList messages, bool warning)
    : std::runtime_error(messages.join(QLatin1Char('\n')).toStdString()), m_messages(std::move(messages)),
      m_warning(warning)
{
}

// ---- Creation and the work tables --------------------------------------------------------

Primanota::Primanota(TDati &dati, QObject *parent) : QObject(parent), m_dati(dati)
{
    // Database3 is the local store that holds the work tables; Database2, used further on, is the
    // server.
    db::Database *local = m_dati.Database3;
    Table1 = new db::Table(local, kTemplates[0], this);
    Table2 = new db::Table(local, kTemplates[1], this);
    Table3 = new db::Table(local, kTemplates[2], this);
    Table4 = new db::Table(local, kTemplates[3], this);
    Table5 = new db::Table(local, kTemplates[4], this);
    // The handlers attach to the five tables, so these must have been created first. The tables
    // still carry the template names here; CreaTabelle points them at the copies.
    DeclareFields();
    DescrizioneCorrente = testi::InserisciDescrizione;
}

Primanota::~Primanota()
{
    // An exception leaving a destructor would end the program, so a failure to drop the copies
    // stops here.
    try {
        EliminaTabelle();
    } catch (const std::exception &) {
        // The clean-up of the local store removes copies left over (by their prefixes).
    }
    // Gives up the entries still held for this object, also when the removal above stopped half
    // way.
    app::RilasciaCopie(this);
}

// Connects the rules of the five tables. Most handlers test EventiAttivi first, because loading,
// generating defaults and storing write the same fields without being the user's typing.
void Primanota::DeclareFields()
{
    db::Field &importo = Table2->AddField(QStringLiteral("Importo"));
    m_dati.Display(importo);
    importo.OnValidate = [this](db::Field &field, const QVariant &value) { ControllaImporto(field, value); };
    db::Field &segno = Table2->AddField(QStringLiteral("SEGNO"));
    // The mask takes one letter and turns it into a capital; the validation below then narrows it
    // to A (Avere) or D (Dare).
    segno.SetEditMask(QStringLiteral(">L;1;_"));
    // The comparison is exact, so an empty text or a small letter is refused too.
    segno.OnValidate = [](db::Field &, const QVariant &value) {
        const QString testo = value.toString();
        if (testo != QLatin1String("A") && testo != QLatin1String("D"))
            throw db::Error(testi::ValoreNonCorretto);
    };
    Table2->AddCalcField(QStringLiteral("Conto"), db::FieldType::String, 30);
    Table2->AddCalcField(QStringLiteral("Fonte"), db::FieldType::String, 10);
    Table2->AddCalcField(QStringLiteral("Partita"), db::FieldType::String, 30);
    Table2->OnCalcFields = [this](db::Dataset &ds) { CalcolaNomi(ds); };
    Table2->BeforePost = [](db::Dataset &ds) {
        // Only the side named by the sign holds the amount.
        const QVariant importo = ds.FieldByName(QStringLiteral("Importo")).Value();
        // Both sides are cleared first, so that changing the sign leaves nothing on the former
        // side. An amount of 100 with sign A gives Dare 0 and Avere 100; with D it is the other
        // way round.
        ds.FieldByName(QStringLiteral("Dare")).SetAsFloat(0);
        ds.FieldByName(QStringLiteral("Avere")).SetAsFloat(0);
        ds.FieldByName(ds.FieldByName(QStringLiteral("SEGNO")).AsString() == QLatin1String("A")
                           ? QStringLiteral("Avere")
                           : QStringLiteral("Dare"))
            .SetValue(importo);
    };

    // These three make up the document total, so a change in one of them passes it on to the
    // amount of the line.
    for (const char *name : {"Imponibile", "Imposta", "Esenti"}) {
        db::Field &field = Table3->AddField(QLatin1String(name));
        m_dati.Display(field);
        field.OnChange = [this](db::Field &) { TotaleDocumento(); };
    }
    // Display format only: neither amount is part of the document total, so they have no change
    // handler.
    for (const char *name : {"BaseProvv", "Contrassegno"})
        m_dati.Display(Table3->AddField(QLatin1String(name)));

    // The three fields depend on one another. RicalcolaProvvigione is told which one changed and
    // works out the dependent one from it.
    for (const char *name : {"Base_Provv", "Perc_Provv", "Provvig"}) {
        db::Field &field = Table4->AddField(QLatin1String(name));
        if (field.FieldName() != QLatin1String("Perc_Provv"))
            m_dati.Display(field);
        else
            field.SetDisplayFormat(QStringLiteral("##0.00"));
        field.OnChange = [this](db::Field &changed) { RicalcolaProvvigione(changed.FieldName()); };
    }
    m_dati.Display(Table4->AddField(QStringLiteral("Extra")));
    Table4->AddCalcField(QStringLiteral("Agente"), db::FieldType::String, 40);
    Table4->OnCalcFields = [this](db::Dataset &ds) {
        // Spares a lookup of the agent for rows handled while events are off. The name is
        // calculated, so nothing has to be stored for it.
        if (!EventiAttivi) return;
        const int agente = ds.FieldByName(QStringLiteral("Cod_Sub")).AsInteger();
        ds.FieldByName(QStringLiteral("Agente"))
            .SetValue(agente > 0 ? m_dati.Agenti->Lookup(QStringLiteral("COD_CLI"), agente,
                                                         QStringLiteral("NOMINATIVO"))
                                 : QVariant());
    };

    for (const char *name : {"Rata", "Importo"})
        m_dati.Display(Table5->AddField(QLatin1String(name)));
    // Due dates keep just the number of the subaccount in Conto; its name is looked up for
    // display.
    Table5->AddLookupField(QStringLiteral("Partita"), db::FieldType::String, 30, m_dati.Sottoconti,
                           QStringLiteral("Conto"), QStringLiteral("COD_SUB"), QStringLiteral("SOTTOCONTO"));

    Table1->OnNewRecord = [this](db::Dataset &ds) { NuovaTestata(ds); };
    Table2->OnNewRecord = [this](db::Dataset &ds) { NuovaRiga(ds); };
    Table3->OnNewRecord = [this](db::Dataset &ds) { NuovoDocumentoRiga(ds); };
    Table4->OnNewRecord = [this](db::Dataset &ds) { NuovaProvvigione(ds); };
    Table5->OnNewRecord = [this](db::Dataset &ds) { NuovaScadenza(ds); };
    // Runs after the insertion and not with the defaults, because the proposal may post or cancel
    // the new row, and it needs the keys that NuovaScadenza has filled in.
    Table5->AfterInsert = [this](db::Dataset &ds) { PropostaScadenza(ds); };
    // Has no test of EventiAttivi: the total of instalments is recomputed after a post even with
    // events off.
    Table5->AfterPost = [this](db::Dataset &) { CalcolaTotaleRate(); };
    Table2->AfterPost = [this](db::Dataset &) {
        if (EventiAttivi) CalcolaSaldo();
    };

    // While the user edits nothing is really deleted: rows are hidden, and the server rows of
    // hidden rows go when the registration is stored.
    Table2->BeforeDelete = [this](db::Dataset &) {
        // With events off the deletion goes ahead as a real one.
        if (!EventiAttivi) return;
        EliminaRiga();
        // The row has just been hidden; the abort stops the dataset from deleting it as well.
        throw db::Abort();
    };
    for (db::Table *table : {Table3, Table4, Table5})
        table->BeforeDelete = [this, table](db::Dataset &) {
            if (!EventiAttivi) return;
            // The table is captured by value in the lambda, so each of the three handlers hides a
            // row of its own table.
            EliminaDettaglio(*table);
            throw db::Abort();
        };

    // What the user posts or deletes is a change the registration does not have yet.
    for (db::Table *table : {Table1, Table2, Table3, Table4, Table5})
        table->AfterPost.Add([this](db::Dataset &) {
            // Added to the handlers assigned above, which must go on running: the balance for the
            // lines and the instalment total for the due dates. An assignment here would replace
            // them.
            if (EventiAttivi) m_variato = true;
        });

    // The details follow the current line while the user edits.
    Table2->AfterScroll = [this](db::Dataset &) { SeguiRiga(); };
    // A new line has a serial of its own, so the details must switch to it at once; otherwise
    // those of the previous line would stay on show under the new one.
    Table2->AfterInsert = [this](db::Dataset &) { SeguiRiga(); };

    // Rows with Visualizza 0 are the ones the user deleted. They stay in the table so that storing
    // knows which server rows to remove.
    Table2->Filter = [](db::Dataset &ds) {
        return ds.FieldByName(QStringLiteral("Visualizza")).AsInteger() == 1;
    };
    for (db::Table *table : {Table3, Table4, Table5})
        table->Filter = [this](db::Dataset &ds) {
            // The filter reads m_serieFiltro when it is evaluated, so after changing that number
            // the table has to be refreshed, as SeguiRiga does.
            return ds.FieldByName(QStringLiteral("Visualizza")).AsInteger() == 1 &&
                   ds.FieldByName(QStringLiteral("Serieprima")).AsInteger() == m_serieFiltro;
        };
}

// With number 17 the lines are in "Pri17"; with no number yet the template name is returned.
// SvuotaTabelle empties whatever is named here, so CreaTabelle must have set the number before
// Riavvia is called, as Crea does.
QString Primanota::Nome(int table) const
{
    return m_numero > 0 ? kPrefixes[table] + QString::number(m_numero) : kTemplates[table];
}

// Opens the window's working state in a fixed order: copies first, then the shared lists the
// calculated names are looked up in, then empty tables, and last the new header, whose defaults
// need events on.
void Primanota::Crea()
{
    // The number drawn from the "distinta" counter serves here as the suffix of the copies' names.
    CreaTabelle(m_dati.Puntatore(QStringLiteral("distinta"), QStringLiteral("W")));
    EventiAttivi = true;
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(m_dati.Clienti), static_cast<db::Dataset *>(m_dati.Fornitori),
          static_cast<db::Dataset *>(m_dati.Agenti), static_cast<db::Dataset *>(m_dati.Mastri),
          static_cast<db::Dataset *>(m_dati.Sottoconti), static_cast<db::Dataset *>(m_dati.Divise)})
        TDati::OpenShared(shared);
    // 0 stands for a registration that is not on the server; storing will insert it instead of
    // updating.
    MovimentoCorrente = 0;
    Riavvia();
    CalcoloSaldoAttivo = true;
    DescrizioneCorrente = testi::InserisciDescrizione;
    // NuovaRiga takes its sign and amount from the balance, so it must start from zero: the first
    // line is then proposed with sign A and amount 0.
    SaldoMovimento = Money();
    NuovoMovimento();
}

// Makes the five copies under the suffix n and points the datasets at them. The templates are just
// read.
void Primanota::CreaTabelle(int n)
{
    db::Database &local = *m_dati.Database3;
    // The datasets are closed before the number changes, as they cannot be pointed at another
    // table while open.
    ChiudiTabelle();
    m_numero = n;
    db::Table *tables[] = {Table1, Table2, Table3, Table4, Table5};
    for (int i = 0; i < 5; ++i) {
        // The copy has the template's columns and key: its definition under the copy's name.
        const QString ddl =
            local
                .SelectValue(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' "
                                            "AND name = ?"),
                             {kTemplates[i]})
                .toString();
        // Everything from the first bracket on is the column list, so "CREATE TABLE ConPri (...)"
        // becomes "CREATE TABLE "Pri17" (...)". A missing template yields an empty text, no
        // bracket and the error below.
        const qsizetype columns = ddl.indexOf(QLatin1Char('('));
        if (columns < 0)
            throw db::Error(
                QStringLiteral("Tabella modello %1 mancante nell'archivio locale.").arg(kTemplates[i]));
        const QString copy = Nome(i);
        // A copy of the same name left by an earlier run would make the creation fail.
        local.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(copy));
        local.ExecSQL(QStringLiteral("CREATE TABLE \"%1\" %2").arg(copy, ddl.mid(columns)));
        // Noted as soon as the table exists, before it is filled, so that EliminaTabelle also
        // drops it when a later step throws.
        m_copie << copy;
        app::PrendiCopia(copy, this); // the clean-up leaves it alone while this entry is open
        // SELECT * relies on both tables having the same columns in the same order, which holds
        // because the copy was made from the template's own definition.
        local.ExecSQL(QStringLiteral("INSERT INTO \"%1\" SELECT * FROM \"%2\"").arg(copy, kTemplates[i]));
        tables[i]->SetTableName(copy);
    }
}

// Can be called more than once: names are taken off the list as they are handled, so a second call
// finds nothing to do.
void Primanota::EliminaTabelle()
{
    // SQLite refuses to drop a table that an open statement is still reading.
    ChiudiTabelle();
    db::Database &local = *m_dati.Database3;
    while (!m_copie.isEmpty()) {
        const QString copy = m_copie.takeLast();
        app::RilasciaCopia(copy, this);
        bool template_ = false;
        for (const QString &name : kTemplates)
            template_ = template_ || copy.toUpper() == name.toUpper();
        // A template must survive whatever is on the list. Names are compared without regard to
        // case because SQLite treats table names that way.
        if (template_) continue;
        // A copy that cannot go now is no reason to stop the window closing: released, it is
        // removed by the clean-up of the local store at the next start.
        try {
            local.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(copy));
        } catch (const db::Error &error) {
            qWarning("Tabella di lavoro %s non eliminata: %s", qPrintable(copy), qPrintable(error.Message()));
        }
    }
}

// Edits still open are cancelled, not posted: a caller that wants to keep them must post first, as
// Registra does. Details are closed before the lines they follow.
void Primanota::ChiudiTabelle()
{
    for (db::Table *table : {Table5, Table4, Table3, Table2, Table1})
        if (table->Active()) {
            if (table->State() == db::DataSetState::Edit || table->State() == db::DataSetState::Insert)
                table->Cancel();
            table->Close();
        }
}

void Primanota::ApriTabelle()
{
    // The filters must be on before the tables open, or the rows the user has hidden would show
    // again after a store.
    ImpostaFiltri(true);
    for (db::Table *table : {Table1, Table2})
        if (!table->Active()) table->Open();
    // Lines come before details because the details' filter needs the serial of the current line,
    // which exists once the lines are open and placed on the first one.
    Table2->First();
    // The details open on the first line's rows, or follow it when they are open already.
    m_serieFiltro = SerieCorrente();
    for (db::Table *table : {Table3, Table4, Table5}) {
        if (!table->Active())
            table->Open();
        else
            table->Refresh();
    }
    CalcolaTotaleRate();
}

// Deletes by SQL and not through the datasets, whose BeforeDelete would hide the rows instead.
// Callers close the tables first.
void Primanota::SvuotaTabelle()
{
    for (int i = 0; i < 5; ++i)
        m_dati.Database3->ExecSQL(QStringLiteral("DELETE FROM \"%1\"").arg(Nome(i)));
}

// The header is left out: it is a single row and has no filter.
void Primanota::ImpostaFiltri(bool on)
{
    for (db::Table *table : {Table2, Table3, Table4, Table5})
        table->SetFiltered(on);
}

// Returns 0 when there is no line. The details are then filtered on serial 0, which shows none of
// the rows of real lines.
int Primanota::SerieCorrente() const
{
    if (!Table2->Active() || Table2->IsEmpty()) return 0;
    return Table2->FieldByName(QStringLiteral("Serieprima")).AsInteger();
}

// Brings the three detail tables to the line the cursor is on. It does nothing while events are
// off; ApriTabelle sets the filter itself and does not depend on it.
void Primanota::SeguiRiga()
{
    if (!EventiAttivi) return;
    const int serie = SerieCorrente();
    // Moving within the same line needs no new reading. A caller that must force one sets
    // m_serieFiltro to -1 first, as EliminaRiga does.
    if (serie == m_serieFiltro && Table3->Active()) return;
    m_serieFiltro = serie;
    for (db::Table *table : {Table3, Table4, Table5})
        if (table->Active()) {
            // A detail row still being edited is settled before the refresh, which reads the table
            // again.
            if (table->State() != db::DataSetState::Browse) table->CheckBrowseMode();
            table->Refresh();
        }
    CalcolaTotaleRate();
}

// Empties the work tables and reopens them. MovimentoCorrente is left as it is, so callers set it
// and then go on with NuovoMovimento or RiprendiMovimento. Dropping the cached names lets a
// renamed account show its new name.
void Primanota::Riavvia()
{
    m_variato = false;
    m_mastri.clear();
    m_partite.clear();
    ChiudiTabelle();
    SvuotaTabelle();
    m_serieFiltro = 0;
    ApriTabelle();
}

void Primanota::NuovoMovimento()
{
    // A new registration stands after the last one: "Precedente" goes to the last, "Successivo"
    // finds none.
    m_cursore = kDopoLUltima;
    // Appending runs NuovaTestata, and the header stays in insert state until it is posted,
    // normally by Registra.
    Table1->Append();
}

// Gives -1 when the header is closed or its kind is unknown, so comparisons with a given kind
// simply fail.
int Primanota::Posizione() const
{
    if (!Table1->Active()) return -1;
    return PosizioneTipo(Table1->FieldByName(QStringLiteral("TipoReg")).AsString());
}

// True for an invoice or a cash entry, the kinds after Pagamento, that was never stored. Generale
// is filled on loading and after the server commit, so an empty one means new; after storing, the
// lines are no longer generated from the template.
bool Primanota::NuovoDocumento() const
{
    return Posizione() > Pagamento && Table1->Active() &&
           Empty(Table1->FieldByName(QStringLiteral("Generale")).Value());
}

void Primanota::PreparaDocumento()
{
    if (!NuovoDocumento()) return;
    // The line has to be posted before the document is appended, because the document copies its
    // protocol and serial from it.
    if (Table2->IsEmpty()) {
        Table2->Append();
        Table2->Post();
    }
    if (Table3->IsEmpty()) {
        Table3->Append();
        Table3->Post();
    }
    // The document page is there to be typed: its amounts and the subject's line are open for
    // editing, as the window's fields write only into a row being edited.
    for (db::Table *table : {Table2, Table3})
        if (table->State() == db::DataSetState::Browse) table->Edit();
}

// Returns whether the header can be written to. A header already in insert or edit is left as it
// is, so nothing typed is lost.
bool Primanota::ModificaTestata()
{
    if (!Table1->Active() || Table1->IsEmpty()) return false;
    if (Table1->State() == db::DataSetState::Browse) Table1->Edit();
    return true;
}

// Makes the document of the current line writable, adding one when the line has none. The result
// is false when there is nothing to write to.
bool Primanota::ModificaDocumento()
{
    if (!Table3->Active()) return false;
    // Any state other than browse means that the row is open already.
    if (Table3->State() != db::DataSetState::Browse) return true;
    if (!Table3->IsEmpty()) {
        Table3->Edit();
        return true;
    }
    // A document belongs to a line, so without a line none can be started.
    if (!Table2->Active() || Table2->IsEmpty()) return false;
    Table3->Append();
    return true;
}

bool Primanota::ModifichePendenti() const
{
    if (m_variato) return true;
    const auto inModifica = [](const db::Table &table) {
        return table.Active() &&
               (table.State() == db::DataSetState::Edit || table.State() == db::DataSetState::Insert);
    };
    // A line open for editing counts as pending even when nothing was typed into it, unlike the
    // rows of the other tables.
    if (inModifica(*Table2)) return true;
    // A new registration's header waits in insert from the start: only what was typed counts.
    for (const db::Table *table : {Table1, Table3, Table4, Table5})
        if (inModifica(*table) && table->Modified()) return true;
    return false;
}

// Compares the state on the server now with the one taken at loading or after the last store. A
// new registration, or one whose state was not read, has nothing to compare with and gives false.
bool Primanota::CambiataAltrove() const
{
    if (MovimentoCorrente <= 0 || m_letto.isEmpty()) return false;
    return StatoRegistrazione(*m_dati.Database2, MovimentoCorrente) != m_letto;
}

// ---- New-row defaults and field rules ------------------------------------------------------

void Primanota::NuovaTestata(db::Dataset &ds)
{
    // Without events the header keeps the values given by the code that writes it.
    if (!EventiAttivi) return;
    const QDate today = QDate::currentDate();
    ds.FieldByName(QStringLiteral("DataReg")).SetAsDate(today);
    ds.FieldByName(QStringLiteral("DataRif")).SetAsDate(today);
    ds.FieldByName(QStringLiteral("TipoReg")).SetAsString(TipiRegistrazione()[Generico]);
    ds.FieldByName(QStringLiteral("Divisa")).SetAsString(app::Setting(QStringLiteral("Divisa")));
    // The protocol number is taken when the registration is stored, after the due dates it
    // settles are claimed: a registration refused or abandoned leaves no gap in the protocols.
    ds.FieldByName(QStringLiteral("Protocollo")).SetAsInteger(kProtocolloDaAssegnare);
    ds.FieldByName(QStringLiteral("Num_Mag")).SetAsInteger(0);
}

void Primanota::NuovaRiga(db::Dataset &ds)
{
    // Set even with events off: a row without it would be hidden by the filter at once and be
    // treated as deleted when storing.
    ds.FieldByName(QStringLiteral("Visualizza")).SetAsInteger(1);
    if (!EventiAttivi) return;
    // The balance is Avere less Dare, so a positive one lacks Dare. After a single line of 100
    // with sign A the balance is 100, and the next line is proposed as D 100, which closes the
    // registration.
    ds.FieldByName(QStringLiteral("SEGNO"))
        .SetAsString(SaldoMovimento > Money() ? QStringLiteral("D") : QStringLiteral("A"));
    ds.FieldByName(QStringLiteral("Serieprima"))
        .SetAsInteger(m_dati.Puntatore(QStringLiteral("serieprima"), QStringLiteral("W")));
    ds.FieldByName(QStringLiteral("Importo")).SetAsFloat(std::abs(SaldoMovimento.ToDouble()));
    // Repeats the description of the last visible line, as CalcolaSaldo left it.
    ds.FieldByName(QStringLiteral("Descrizione")).SetAsString(DescrizioneCorrente);
    // For a new registration this is 0 as well; RegistraMovimento puts the number in when it
    // stores.
    ds.FieldByName(QStringLiteral("Protocollo"))
        .SetValue(Table1->FieldByName(QStringLiteral("Protocollo")).Value());
}

void Primanota::NuovoDocumentoRiga(db::Dataset &ds)
{
    ds.FieldByName(QStringLiteral("Visualizza")).SetAsInteger(1);
    if (!EventiAttivi) return;
    ds.FieldByName(QStringLiteral("Protocollo"))
        .SetValue(Table2->FieldByName(QStringLiteral("Protocollo")).Value());
    // The document takes the serial of the line it belongs to. The details' filter and the
    // write-back find it by that number.
    ds.FieldByName(QStringLiteral("SeriePrima"))
        .SetValue(Table2->FieldByName(QStringLiteral("Serieprima")).Value());
    ds.FieldByName(QStringLiteral("DataDoc"))
        .SetValue(Table1->FieldByName(QStringLiteral("DataReg")).Value());
    ds.FieldByName(QStringLiteral("TipoDoc")).SetAsString(QStringLiteral("Fattura"));
    ds.FieldByName(QStringLiteral("PRESTAZIONE")).SetAsString(QStringLiteral("N"));
    ds.FieldByName(QStringLiteral("IVASOSPESA")).SetAsString(QStringLiteral("N"));
    // With events on, each of the zeros written below would run TotaleDocumento and set the amount
    // of a line without an account to 0.
    const bool before = EventiAttivi;
    EventiAttivi = false; // the document total follows typed amounts, not these defaults
    for (const char *name : {"Imponibile", "Imposta", "BaseProvv", "Esenti", "Contrassegno"})
        ds.FieldByName(QLatin1String(name)).SetAsFloat(0);
    EventiAttivi = before;
}

// Gives a new commission its own serial and the keys of the current line, and starts it with rate
// and commission at 0.
void Primanota::NuovaProvvigione(db::Dataset &ds)
{
    ds.FieldByName(QStringLiteral("Visualizza")).SetAsInteger(1);
    if (!EventiAttivi) return;
    ds.FieldByName(QStringLiteral("Serieprovv"))
        .SetAsInteger(m_dati.Puntatore(QStringLiteral("serieprovv"), QStringLiteral("W")));
    ds.FieldByName(QStringLiteral("Protocollo"))
        .SetValue(Table2->FieldByName(QStringLiteral("Protocollo")).Value());
    ds.FieldByName(QStringLiteral("Serieprima"))
        .SetValue(Table2->FieldByName(QStringLiteral("Serieprima")).Value());
    // Keeps RicalcolaProvvigione out while the defaults are written, since each of them would
    // otherwise start a recalculation on a row half filled.
    m_ricalcolo = true;
    // The commission base of the document is proposed, or 0 when the line has no document.
    ds.FieldByName(QStringLiteral("Base_Provv"))
        .SetValue(Table3->Active() && !Table3->IsEmpty()
                      ? Table3->FieldByName(QStringLiteral("BaseProvv")).Value()
                      : QVariant(0.0));
    for (const char *name : {"Perc_Provv", "Provvig", "Extra"})
        ds.FieldByName(QLatin1String(name)).SetAsFloat(0);
    m_ricalcolo = false;
}

void Primanota::NuovaScadenza(db::Dataset &ds)
{
    ds.FieldByName(QStringLiteral("Visualizza")).SetAsInteger(1);
    if (!EventiAttivi) return;
    ds.FieldByName(QStringLiteral("Protocollo"))
        .SetValue(Table2->FieldByName(QStringLiteral("Protocollo")).Value());
    ds.FieldByName(QStringLiteral("Serieprima"))
        .SetValue(Table2->FieldByName(QStringLiteral("Serieprima")).Value());
    // The row gets its own serial at once, because storing matches due dates on SERIESCAD to tell
    // an update from an insertion.
    ds.FieldByName(QStringLiteral("SERIESCAD"))
        .SetAsInteger(m_dati.Puntatore(QStringLiteral("seriescad"), QStringLiteral("W")));
}

// A new due date of a new document proposes what its line still lacks, on the registration date;
// when nothing is lacking no row is added.
void Primanota::PropostaScadenza(db::Dataset &ds)
{
    if (!EventiAttivi) return;
    const int posizione = Posizione();
    // A proposal makes sense just for the kinds that create due dates, and while the registration
    // is new; a stored one gets an empty row to fill in.
    if ((posizione != Documento && posizione != Fattura) ||
        !Empty(Table1->FieldByName(QStringLiteral("Generale")).Value()))
        return;
    // Brings the total up to date before the remainder is taken from it. With a line of 1000 and
    // instalments of 400 and 300, the new one is proposed at 300.
    CalcolaTotaleRate();
    const Money resto = Table2->FieldByName(QStringLiteral("Importo")).AsMoney() - TotaleRate;
    if (resto > Money()) {
        ds.FieldByName(QStringLiteral("Scadenza"))
            .SetValue(Table1->FieldByName(QStringLiteral("DataReg")).Value());
        ds.FieldByName(QStringLiteral("Rata")).SetAsMoney(resto);
        // Posting makes the row count in the total through AfterPost; reopening it lets the user
        // change the proposal straight away.
        ds.Post();
        ds.Edit();
    } else {
        ds.Cancel();
    }
}

// Fills the account names of a line from two caches, which Riavvia empties. A number that was not
// found is cached too, so it is not looked up again for each line.
void Primanota::CalcolaNomi(db::Dataset &ds)
{
    if (!EventiAttivi) return;
    const int codMas = ds.FieldByName(QStringLiteral("COD_MAS")).AsInteger();
    const int codSub = ds.FieldByName(QStringLiteral("COD_SUB")).AsInteger();
    // Names are read once per window and registration: a long entry repeats the same accounts.
    auto mastro = m_mastri.constFind(codMas);
    if (mastro == m_mastri.constEnd())
        mastro = m_mastri.insert(
            codMas, m_dati.Mastri->Lookup(QStringLiteral("COD_MAS"), codMas, QStringLiteral("DES_MAS;FONTE"))
                        .toList());
    // The ledger does not exist, and without its source the subaccount could not be looked up
    // either.
    if (mastro->isEmpty()) return;
    const QString fonte = mastro->value(1).toString();
    ds.FieldByName(QStringLiteral("Conto")).SetValue(mastro->value(0));
    ds.FieldByName(QStringLiteral("Fonte")).SetAsString(fonte);
    if (codSub == 0) return;
    // The source is part of the key because the same number can be a customer and a supplier:
    // "Clienti/5" and "Fornitori/5" are two entries.
    const QString key = fonte + QLatin1Char('/') + QString::number(codSub);
    auto partita = m_partite.constFind(key);
    if (partita == m_partite.constEnd()) {
        // Stays null for a ledger whose source is none of the four below; the name then remains
        // empty.
        db::Dataset *source = nullptr;
        QString keyField = QStringLiteral("COD_CLI"), result = QStringLiteral("NOMINATIVO");
        if (fonte == QLatin1String("Clienti"))
            source = m_dati.Clienti;
        else if (fonte == QLatin1String("Fornitori"))
            source = m_dati.Fornitori;
        else if (fonte == QLatin1String("Agenti"))
            source = m_dati.Agenti;
        else if (fonte == QLatin1String("Sottoconti")) {
            // Subaccounts are keyed and named by columns other than those of the three subject
            // lists.
            source = m_dati.Sottoconti;
            keyField = QStringLiteral("COD_SUB");
            result = QStringLiteral("SOTTOCONTO");
        }
        partita = m_partite.insert(key, source ? source->Lookup(keyField, codSub, result) : QVariant());
    }
    ds.FieldByName(QStringLiteral("Partita")).SetValue(*partita);
}

// Changing the amount of a line that settles a due date tells a partial payment from a full one
// in its description.
void Primanota::ControllaImporto(db::Field &, const QVariant &value)
{
    if (!EventiAttivi || !Table5->Active() || Table5->IsEmpty()) return;
    // Rifscad is the due date being settled; without one the line is not a payment of an
    // instalment and its description is left as typed.
    if (Table5->FieldByName(QStringLiteral("Rifscad")).AsInteger() <= 0) return;
    db::Field &descrizione = Table2->FieldByName(QStringLiteral("Descrizione"));
    QString testo = descrizione.AsString();
    const Money rata = Table5->FieldByName(QStringLiteral("Rata")).AsMoney();
    // Compared as money, so that the binary remainder of a floating-point amount does not make a
    // full payment look partial.
    const Money importo = Money::FromDouble(value.toDouble());
    // With an instalment of 500, typing 200 turns "Saldo ..." into "Acc. ...", and typing 500
    // again turns it back. The lengths 5 and 4 are those of the two words, and a description
    // starting otherwise is not touched.
    if (importo != rata && testo.startsWith(QLatin1String("Saldo"))) {
        descrizione.SetAsString(testo.replace(0, 5, QStringLiteral("Acc.")));
    } else if (importo == rata && testo.startsWith(QLatin1String("Acc."))) {
        descrizione.SetAsString(testo.replace(0, 4, QStringLiteral("Saldo")));
    }
}

// While the line has no account yet (a document typed here), its amount is the document total.
void Primanota::TotaleDocumento()
{
    if (!EventiAttivi || !Table2->Active()) return;
    // Once the line has a ledger its amount stands on its own, and later changes to the document
    // do not overwrite it.
    if (!Table2->IsEmpty() && IntOf(Table2->FieldByName(QStringLiteral("COD_MAS")).Value()) != 0) return;
    // For example 100 taxable, 22 of VAT and 0 exempt give a line of 122.
    const double totale = Table3->FieldByName(QStringLiteral("Imponibile")).AsFloat() +
                          Table3->FieldByName(QStringLiteral("Imposta")).AsFloat() +
                          Table3->FieldByName(QStringLiteral("Esenti")).AsFloat();
    // A field can be set only in a row being edited, and an empty table has no row to open.
    if (Table2->State() == db::DataSetState::Browse) {
        if (Table2->IsEmpty()) return;
        Table2->Edit();
    }
    Table2->FieldByName(QStringLiteral("Importo")).SetAsFloat(totale);
}

// Keeps base, rate and commission consistent. Base 1000 at 5 per cent gives 50; typing 30 as the
// commission gives a rate of 3, and changing the base recalculates the commission at the current
// rate.
void Primanota::RicalcolaProvvigione(const QString &campo)
{
    if (m_ricalcolo || !EventiAttivi) return;
    // Writing the dependent field raises its own change event, which would call this method again;
    // the flag ends that chain.
    m_ricalcolo = true;
    try {
        const double base = Table4->FieldByName(QStringLiteral("Base_Provv")).AsFloat();
        if (campo == QLatin1String("Provvig")) {
            const double provvig = Table4->FieldByName(QStringLiteral("Provvig")).AsFloat();
            // With a base of 0 there is no rate to work out, so 0 is set instead of dividing.
            Table4->FieldByName(QStringLiteral("Perc_Provv"))
                .SetAsFloat(base == 0 ? 0 : provvig / base * 100);
        } else {
            Table4->FieldByName(QStringLiteral("Provvig"))
                .SetAsFloat(base * Table4->FieldByName(QStringLiteral("Perc_Provv")).AsFloat() / 100);
        }
    } catch (...) {
        // The flag is cleared after a failure too, or recalculation would stay off from then on.
        m_ricalcolo = false;
        throw;
    }
    m_ricalcolo = false;
}

// Sums the instalments by reading values row by row, so the cursor stays on the row the user is
// editing. The result is 0 when the table is closed.
void Primanota::CalcolaTotaleRate()
{
    Money totale;
    if (Table5->Active()) {
        const int rata = Table5->FieldByName(QStringLiteral("Rata")).Index();
        const int visual = Table5->FieldByName(QStringLiteral("Visualizza")).Index();
        const int count = Table5->RecordCount();
        for (int row = 0; row < count; ++row)
            if (Table5->ValueAt(row, visual).toInt() == 1)
                totale = totale + Money::FromDouble(Table5->ValueAt(row, rata).toDouble());
    }
    TotaleRate = totale;
}

// ---- Loading ---------------------------------------------------------------------------------

void Primanota::RiprendiMovimento()
{
    db::Database &server = *m_dati.Database2;
    db::Database &local = *m_dati.Database3;
    // The rows are copied as stored: events during the copying would apply defaults and take what
    // was read for the user's changes.
    EventiAttivi = false;
    try {
        QVariant generale = server.SelectValue(
            QStringLiteral("SELECT GENERALE FROM REGISTRO WHERE GENERALE = ?"), {MovimentoCorrente});
        // The registration asked for may have been deleted, or be 0 when none is asked for; the
        // one with the highest internal number is shown instead.
        if (generale.isNull())
            generale = server.SelectValue(QStringLiteral("select max(generale) from registro"));
        ChiudiTabelle();
        SvuotaTabelle();
        // Cleared before the new reading, so that a failure further on leaves no state belonging
        // to another registration.
        m_letto.clear();
        if (generale.isNull()) {
            // No registration at all: a new one.
            MovimentoCorrente = 0;
            // Events must be on before NuovoMovimento, otherwise the new header would get none of
            // its defaults.
            EventiAttivi = true;
            ApriTabelle();
            NuovoMovimento();
            CalcolaSaldo();
            return;
        }
        MovimentoCorrente = generale.toInt();
        // Read before the rows it stands for: a change committed in between makes the registration
        // refused as changed, never stored over.
        m_letto = StatoRegistrazione(server, MovimentoCorrente);
        QSqlQuery header =
            server.Run(QStringLiteral("SELECT PROTOCOLLO, DIVISA, TIPOREG, GENERALE, DATAREG, DATARIF, "
                                      "DATATX, NUM_MAG FROM REGISTRO WHERE GENERALE = ?"),
                       {MovimentoCorrente});
        // The registration can disappear between the two reads; without a header there is nothing
        // to show.
        if (!Next(header)) throw db::Error(testi::ErroreLettura);
        const int protocollo = header.value(0).toInt();
        // Previous and next start from the protocol shown here.
        m_cursore = protocollo;

        {
            // One local transaction for the five tables: a failure on the way leaves no partly
            // loaded registration, and SQLite does not commit row by row.
            db::Transaction transazione(local);
            QSqlQuery put =
                local.Prepare(QStringLiteral("INSERT INTO \"%1\" (Protocollo, Divisa, TipoReg, Generale, "
                                             "DataReg, DataRif, DataTx, Num_Mag) VALUES (?,?,?,?,?,?,?,?)")
                                  .arg(Nome(0)));
            // The filled Generale marks the registration as stored, which is what NuovoDocumento
            // tests.
            Run(put, {protocollo, header.value(1), header.value(2), header.value(3), DateOf(header.value(4)),
                      DateOf(header.value(5)), DateOf(header.value(6)), header.value(7)});

            // Lines and details are tied to the header by protocol; the internal number appears in
            // REGISTRO alone.
            const QVariantList key = {protocollo};
            QSqlQuery lines = server.Run(
                QStringLiteral("select * from primanota\nwhere protocollo=?\norder by protocollo,serieprima"),
                key);
            put = local.Prepare(
                QStringLiteral("INSERT INTO \"%1\" (Serieprima, Protocollo, Descrizione, Importo, "
                               "Dare, Avere, COD_MAS, COD_SUB, SEGNO, Visualizza) "
                               "VALUES (?,?,?,?,?,?,?,?,?,1)")
                    .arg(Nome(1)));
            // Counted beforehand just to give the progress indication its total.
            const int daLeggere =
                server.SelectValue(QStringLiteral("select count(*) from primanota where protocollo=?"), key)
                    .toInt();
            int lette = 0;
            Avanza(lette, daLeggere);
            while (Next(lines)) {
                Avanza(++lette, daLeggere);
                const QVariant importo = lines.value(QStringLiteral("IMPORTO"));
                // Dare and Avere are rebuilt from the sign instead of being copied, which is the
                // same rule BeforePost applies to a typed line.
                const bool avere = lines.value(QStringLiteral("SEGNO")).toString() == QLatin1String("A");
                Run(put,
                    {lines.value(QStringLiteral("SERIEPRIMA")), lines.value(QStringLiteral("PROTOCOLLO")),
                     lines.value(QStringLiteral("DESCRIZIONE")), importo, avere ? QVariant(0.0) : importo,
                     avere ? importo : QVariant(0.0), lines.value(QStringLiteral("COD_MAS")),
                     lines.value(QStringLiteral("COD_SUB")), lines.value(QStringLiteral("SEGNO"))});
            }

            QSqlQuery docs = server.Run(
                QStringLiteral("select * from fatture\nwhere protocollo=?\norder by protocollo,serieprima"),
                key);
            // The placeholders must follow the order of the name lists below: twenty plain
            // columns, three dates, three more texts. The work column Vettore is filled from
            // AGENTE, and storing writes it back there.
            put = local.Prepare(
                QStringLiteral(
                    "INSERT INTO \"%1\" (Protocollo, SeriePrima, Documento, NumDoc, TipoDoc, Imponibile, "
                    "Imposta, BaseProvv, Esenti, Contrassegno, Vettore, Colli, NumReg, MeseReg, "
                    "MastroIvaDestinazione, SottocontoIvaDestinazione, PRESTAZIONE, IVASOSPESA, "
                    "LETTERAVETTURA, PagamentoContrassegno, DataDoc, DataRit, DataCons, Scheda, "
                    "Tracciabilita, RiferimentoFattura, Visualizza) "
                    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1)")
                    .arg(Nome(2)));
            while (Next(docs)) {
                QVariantList values;
                for (const char *name : {"PROTOCOLLO",
                                         "SERIEPRIMA",
                                         "DOCUMENTO",
                                         "NUMDOC",
                                         "TIPODOC",
                                         "IMPONIBILE",
                                         "IMPOSTA",
                                         "BASEPROVV",
                                         "ESENTI",
                                         "CONTRASSEGNO",
                                         "AGENTE",
                                         "COLLI",
                                         "NUMREG",
                                         "MESEREG",
                                         "MASTROIVADESTINAZIONE",
                                         "SOTTOCONTOIVADESTINAZIONE",
                                         "PRESTAZIONE",
                                         "IVASOSPESA",
                                         "LETTERAVETTURA",
                                         "PAGAMENTOCONTRASSEGNO"})
                    values << docs.value(QLatin1String(name));
                for (const char *name : {"DATADOC", "DATARIT", "DATACONS"})
                    values << DateOf(docs.value(QLatin1String(name)));
                for (const char *name : {"SCHEDA", "TRACCIABILITA", "RIFERIMENTOFATTURA"})
                    values << docs.value(QLatin1String(name));
                Run(put, values);
            }

            QSqlQuery commissions = server.Run(
                QStringLiteral(
                    "select * from provvigioni\nwhere protocollo=?\norder by protocollo,serieprima"),
                key);
            // Visualizza is written as 1 in the statement itself, as for lines, documents and due
            // dates: whatever comes from the server starts out visible.
            put = local.Prepare(
                QStringLiteral("INSERT INTO \"%1\" (Protocollo, Serieprima, Base_Provv, Perc_Provv, "
                               "Provvig, Extra, Cod_Sub, Serieprovv, Visualizza) "
                               "VALUES (?,?,?,?,?,?,?,?,1)")
                    .arg(Nome(3)));
            while (Next(commissions)) {
                QVariantList values;
                for (const char *name : {"PROTOCOLLO", "SERIEPRIMA", "BASE_PROVV", "PERC_PROVV", "PROVVIG",
                                         "EXTRA", "COD_SUB", "SERIEPROVV"})
                    values << commissions.value(QLatin1String(name));
                Run(put, values);
            }

            QSqlQuery dues = server.Run(
                QStringLiteral("select * from scadenze\nwhere protocollo=?\norder by protocollo,serieprima"),
                key);
            put = local.Prepare(
                QStringLiteral("INSERT INTO \"%1\" (Protocollo, Serieprima, Rata, Appunto, Importo, "
                               "Conto, Rifprima, Rifscad, Note, POSTIT, SERIESCAD, Scadenza, "
                               "Visualizza) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,1)")
                    .arg(Nome(4)));
            while (Next(dues)) {
                QVariantList values;
                for (const char *name : {"PROTOCOLLO", "SERIEPRIMA", "RATA", "APPUNTO", "IMPORTO", "CONTO",
                                         "RIFPRIMA", "RIFSCAD", "NOTE"})
                    values << dues.value(QLatin1String(name));
                const QVariant postit = dues.value(QStringLiteral("POSTIT"));
                // A null stays null but is given the string type; other values are turned into
                // text before they are bound.
                values << (postit.isNull() ? QVariant(QMetaType(QMetaType::QString))
                                           : QVariant(ValueText(postit)));
                values << dues.value(QStringLiteral("SERIESCAD"))
                       << DateOf(dues.value(QStringLiteral("SCADENZA")));
                Run(put, values);
            }
            // Committed before the datasets open on these tables, so that they read the finished
            // rows.
            transazione.Commit();
        }
        // On again before the opening, because the names of accounts and agents are calculated
        // only while events are active.
        EventiAttivi = true;
        ApriTabelle();
        CalcolaSaldo();
        Table2->First();
        // What is shown is exactly what is stored, so nothing counts as a change at this point.
        m_variato = false;
        Avanza(0, 0);
    } catch (...) {
        // Left off, the window would go on without defaults, totals or change tracking.
        EventiAttivi = true;
        throw;
    }
}

// ---- Balance ---------------------------------------------------------------------------------

void Primanota::CalcolaSaldo()
{
    // Both conditions leave the last balance standing and send no signal.
    if (!CalcoloSaldoAttivo || !Table2->Active()) return;
    double saldo = 0;
    // Values are read by row and column index without moving the cursor: scrolling the lines would
    // make the details follow each one.
    const int importo = Table2->FieldByName(QStringLiteral("Importo")).Index();
    const int segno = Table2->FieldByName(QStringLiteral("SEGNO")).Index();
    const int descrizione = Table2->FieldByName(QStringLiteral("Descrizione")).Index();
    const int visual = Table2->FieldByName(QStringLiteral("Visualizza")).Index();
    const int count = Table2->RecordCount();
    for (int row = 0; row < count; ++row) {
        if (Table2->ValueAt(row, visual).toInt() != 1) continue;
        const double amount = Table2->ValueAt(row, importo).toDouble();
        // Avere counts as positive and Dare as negative: A 122, D 100 and D 22 give 0.
        saldo += Table2->ValueAt(row, segno).toString() == QLatin1String("A") ? amount : -amount;
        // After the loop this holds the description of the last visible line, which NuovaRiga
        // proposes for the next one.
        DescrizioneCorrente = Table2->ValueAt(row, descrizione).toString();
    }
    // Rounding the finished sum removes the small remainders of binary arithmetic, which would
    // otherwise make a balanced registration look unbalanced.
    SaldoMovimento = Money::FromDouble(Arrotonda(saldo, 2));
    Q_EMIT SaldoCalcolato();
}

// ---- Registering -----------------------------------------------------------------------------

void Primanota::Registra()
{
    db::Database &main = *m_dati.Database2;
    // The general message and the reason are appended after these, so the list reads from the
    // particular step to the cause.
    QStringList prima; // messages shown before the general one
    // -1 means that no line was refused; ControllaSaldo puts the row here when it refuses one.
    RigaRifiutata = -1;
    ProvvigioneRifiutata = false;
    try {
        // What the editors had pending is not the journal's to register.
        std::optional<app::TransazioneInAttesa> transazione;
        // Kept in an optional so that the transaction can be ended before a pause and started anew
        // for the next attempt.
        transazione.emplace(main, db::Transaction::Pending::Discard);
        // A new line nobody typed into (the one Tab out of the last line starts) is dropped, never
        // stored; a header or a line typed into is posted (to the work tables) as it stands.
        if (Table2->Active() && Table2->State() == db::DataSetState::Insert && !Table2->Modified() &&
            IntOf(Table2->FieldByName(QStringLiteral("COD_MAS")).Value()) == 0)
            Table2->Cancel();
        for (db::Table *table : {Table1, Table2, Table3, Table4, Table5})
            if (table->Active() && table->State() != db::DataSetState::Browse) {
                // If the post below throws, the flag stays set and shows that the refusal came
                // from a commission row; after a successful post it is cleared.
                ProvvigioneRifiutata = table == Table4;
                table->Post();
                ProvvigioneRifiutata = false;
            }
        if (NuovoDocumento()) {
            try {
                // Runs once, ahead of the retry loop, because it changes the work tables:
                // repeating it would add the counter-lines again.
                GeneraMovimentoDaModello();
            } catch (...) {
                prima << testi::ErroreGenerazione;
                throw;
            }
        }
        // A generated entry keeps the subject line's amount as typed: it must balance like any other.
        ControllaSaldo();
        // A registration or deletion of the same registration on another workstation holds its
        // rows until it commits: this one waits for it and runs again, and then finds it changed
        // or gone and names it.
        app::Contesa contesa(MovimentoConteso(Table1->FieldByName(QStringLiteral("Protocollo")).AsInteger()));
        // Each round reads the work tables again and repeats the whole write, so nothing worked
        // out in a rolled back attempt is reused.
        for (;;) {
            try {
                RegistraMovimento(*transazione);
                break;
            } catch (const db::ItemTaken &) {
                // Waiting would not help, since the due date has already been taken by someone
                // else. This handler must stand before the one for db::Error, which leads to
                // another attempt.
                throw;
            } catch (const db::Error &errore) {
                // Rolled back before the pause, so that nothing this attempt held keeps the other.
                transazione.reset();
                // Decides whether the error is worth another attempt; any other error goes on to
                // the handlers below.
                if (!contesa.Ancora(errore)) throw;
            }
            transazione.emplace(main, db::Transaction::Pending::Discard);
        }
    } catch (const db::Abort &) {
        // An abort is passed on as it is, without a message, but the tables must still be made
        // ready for editing.
        Ripristina();
        throw;
    } catch (const db::ItemTaken &presa) {
        // The one message that names the due date: nothing else went wrong.
        Ripristina();
        throw PrimanotaError({presa.Message()});
    } catch (const std::exception &error) {
        Ripristina();
        const auto *dbError = dynamic_cast<const db::Error *>(&error);
        // When the template step failed the list holds three messages: generation, registration
        // and the cause.
        prima << testi::ErroreRegistrazione
              << (dbError ? dbError->Message() : QString::fromUtf8(error.what()));
        throw PrimanotaError(prima);
    }
    Ripristina();
}

// Step 9 of registering, also after a failure: the user edits again.
void Primanota::Ripristina()
{
    // RegistraMovimento switches events off and, after its commit, closes the tables, so both are
    // restored here before the user goes on.
    EventiAttivi = true;
    ApriTabelle();
    CalcolaSaldo();
}

// Lets only a balanced, non-empty registration with a ledger on each visible line go on to be
// written. It runs after the template lines have been generated, so those are checked as well.
void Primanota::ControllaSaldo()
{
    // A line still being edited is settled first, so that the balance includes it.
    Table2->CheckBrowseMode();
    CalcolaSaldo();
    if (!SaldoMovimento.IsZero()) throw db::Error(testi::SaldoNonBilanciato);
    // Tested after the balance because an empty registration balances at 0 and would pass the
    // first test.
    if (Table2->IsEmpty()) throw db::Error(testi::NessunMovimento);
    // Every line is posted to an account: one without its ledger is named, and the window takes
    // the user to it.
    const int codMas = Table2->FieldByName(QStringLiteral("COD_MAS")).Index();
    const int descrizione = Table2->FieldByName(QStringLiteral("Descrizione")).Index();
    const int count = Table2->RecordCount();
    for (int row = 0; row < count; ++row)
        if (IntOf(Table2->ValueAt(row, codMas)) == 0) {
            RigaRifiutata = row;
            throw db::Error(
                testi::RigaSenzaConto.arg(row + 1).arg(Table2->ValueAt(row, descrizione).toString()));
        }
}

// The lines of a new invoice or cash entry from its posting template (MODREG by subject kind and
// document type): the current line becomes the subject's, and the taxable amount, the VAT and the
// other amounts get a counter-line each. False when there is no template.
bool Primanota::GeneraMovimentoDaModello()
{
    // The template is looked up on the server, while the lines it gives rise to are added to the
    // work tables and written later with the others.
    db::Database &main = *m_dati.Database2;
    const bool documento = Table3->Active() && !Table3->IsEmpty();
    const QString tipoDoc = documento ? Table3->FieldByName(QStringLiteral("TipoDoc")).AsString() : QString();
    QSqlQuery modello =
        main.Run(QStringLiteral("SELECT SEGNO, SOTTOCONTOVOCE1, SOTTOCONTOVOCE2, SOTTOCONTOVOCE3 "
                                "FROM MODREG WHERE FONTE = ? AND DOCUMENTO = ?"),
                 {Registro, tipoDoc});
    // Without a template or a document the lines stay as typed and go on to the balance check like
    // those of any other registration.
    if (!Next(modello) || !documento) return false;
    const QString segno = modello.value(0).toString();
    const int voce[3] = {IntOf(modello.value(1)), IntOf(modello.value(2)), IntOf(modello.value(3))};
    // The template names subaccounts only; the ledger of each is read from the chart of accounts.
    auto mastroDi = [&main](int sottoconto) {
        return IntOf(main.SelectValue(QStringLiteral("SELECT COD_MAS FROM SOTTOCONTI WHERE COD_SUB = ?"),
                                      {sottoconto}));
    };
    // Same order as voce: index 0 is the taxable amount, 1 the VAT, 2 the exempt amount. The loop
    // below pairs them by index.
    const double importi[3] = {Table3->FieldByName(QStringLiteral("Imponibile")).AsFloat(),
                               Table3->FieldByName(QStringLiteral("Imposta")).AsFloat(),
                               Table3->FieldByName(QStringLiteral("Esenti")).AsFloat()};
    const bool ivaSospesa = Table3->FieldByName(QStringLiteral("IVASOSPESA")).IsYes();
    const int mastroSospensione = app::SettingInteger(QStringLiteral("MastroIvaSospensione"));
    const int sottocontoSospensione = app::SettingInteger(QStringLiteral("SottocontoIvaSospensione"));
    const QString dataDoc = FormatDate(Table3->FieldByName(QStringLiteral("DataDoc")).AsDate());

    // An invoice keeps the subject typed on the line and takes the ledger of that kind of subject;
    // a cash entry goes to the default account of the settings.
    int codMas = 0, codSub = 0;
    QString descrizione;
    if (Posizione() == Fattura) {
        codMas = IntOf(m_dati.Mastri->Lookup(QStringLiteral("FONTE"), Registro, QStringLiteral("COD_MAS")));
        codSub =
            IntOf(Table2->IsEmpty() ? QVariant() : Table2->FieldByName(QStringLiteral("COD_SUB")).Value());
        // Gives for example "Fattura nr. 12 del ..." and the date. The subject's line and the
        // counter-lines share it.
        descrizione = tipoDoc + QStringLiteral(" nr. ") +
                      Table3->FieldByName(QStringLiteral("NumDoc")).AsString() + QStringLiteral(" del ") +
                      dataDoc;
    } else {
        codMas = app::SettingInteger(QStringLiteral("Conto_Default"));
        codSub = app::SettingInteger(QStringLiteral("Sotto_Disp"));
        descrizione = tipoDoc + QStringLiteral(" del ") + dataDoc;
    }
    if (Table2->IsEmpty())
        Table2->Append();
    else
        Table2->Edit();
    Table2->FieldByName(QStringLiteral("COD_MAS")).SetAsInteger(codMas);
    Table2->FieldByName(QStringLiteral("COD_SUB")).SetAsInteger(codSub);
    Table2->FieldByName(QStringLiteral("Descrizione")).SetAsString(descrizione);
    // A sign other than A in the template counts as D, so the subject's line always has a valid
    // one.
    Table2->FieldByName(QStringLiteral("SEGNO"))
        .SetAsString(segno == QLatin1String("A") ? segno : QStringLiteral("D"));
    Table2->Post();

    // The VAT is posted to the suspension account for now, so the document records the account it
    // will finally go to.
    if (ivaSospesa) {
        Table3->Edit();
        Table3->FieldByName(QStringLiteral("MastroIvaDestinazione")).SetAsInteger(mastroDi(voce[1]));
        Table3->FieldByName(QStringLiteral("SottocontoIvaDestinazione")).SetAsInteger(voce[1]);
        Table3->Post();
    }
    for (int i = 0; i < 3; ++i) {
        // An amount of zero or less gets no counter-line.
        if (importi[i] <= 0) continue;
        int sottoconto = voce[i];
        int mastro = mastroDi(sottoconto);
        // Only the VAT is diverted to the suspension account; the taxable and the exempt amount
        // keep the template's accounts.
        if (i == 1 && ivaSospesa) {
            sottoconto = sottocontoSospensione;
            mastro = mastroSospensione;
        }
        // Appending gives the line its serial and a proposed amount and sign from the balance; the
        // fields set below replace those proposals.
        Table2->Append();
        Table2->FieldByName(QStringLiteral("Importo")).SetAsFloat(importi[i]);
        Table2->FieldByName(QStringLiteral("COD_MAS")).SetAsInteger(mastro);
        Table2->FieldByName(QStringLiteral("COD_SUB")).SetAsInteger(sottoconto);
        Table2->FieldByName(QStringLiteral("Descrizione")).SetAsString(descrizione);
        // The counter-lines take the other side. With 100 taxable, 22 of VAT and sign D, the
        // subject's line is D 122 and the counter-lines are A 100 and A 22, which balances.
        Table2->FieldByName(QStringLiteral("SEGNO")).SetAsString(SegnoOpposto(segno));
        Table2->Post();
    }
    return true;
}

// Writes the work tables back (filters off, every row seen) and commits. The rows the kind does
// not use are dropped and the commissions of a payment scaled on the way; the work tables take
// those changes, and lose the settlement rows, only once the server has committed, so that a
// failed attempt leaves them as typed and a second attempt scales nothing twice.
void Primanota::RegistraMovimento(app::TransazioneInAttesa &transazione)
{
    db::Database &main = *m_dati.Database2;
    db::Database &local = *m_dati.Database3;
    Table2->First();
    // Stays off until Ripristina, which Registra calls after success and failure alike.
    EventiAttivi = false;

    // The registration as the work tables hold it.
    QSqlQuery h =
        local.Run(QStringLiteral("SELECT Protocollo, Divisa, TipoReg, DataReg, DataRif, Num_Mag FROM \"%1\"")
                      .arg(Nome(0)));
    if (!Next(h)) throw db::Error(testi::NessunMovimento);
    // 0 for a registration never stored. It is kept apart from the final number so that a refusal
    // can name what the clerk saw.
    const int protocolloLetto = h.value(0).toInt();
    const QString divisa = h.value(1).toString();
    // The kind decides further on which details are kept, dropped or scaled.
    const int posizione = PosizioneTipo(h.value(2).toString());
    const QVariant tipoReg = h.value(2), dataReg = DateOf(h.value(3)), numMag = IntOf(h.value(5));
    const QVariant dataRif = DateOf(h.value(4));

    // Read by SQL and not through the datasets, so the filters do not apply and the hidden rows
    // come too; these are the ones to remove from the server.
    QList<Riga> righe;
    QHash<int, int> rigaDi; // Serieprima -> index in righe
    QSqlQuery q =
        local.Run(QStringLiteral("SELECT Serieprima, Protocollo, Descrizione, Importo, COD_MAS, COD_SUB, "
                                 "SEGNO, Visualizza FROM \"%1\" ORDER BY Serieprima")
                      .arg(Nome(1)));
    while (Next(q)) {
        Riga riga;
        riga.serieprima = q.value(0).toInt();
        riga.protocollo = q.value(1).toInt();
        riga.descrizione = q.value(2);
        riga.importo = q.value(3);
        riga.codMas = q.value(4);
        riga.codSub = q.value(5);
        riga.segno = q.value(6);
        riga.visibile = q.value(7).toInt() == 1;
        rigaDi.insert(riga.serieprima, int(righe.size()));
        righe << riga;
    }

    // Follows the parameter order of the UPDATE and INSERT into FATTURE below: seventeen plain
    // columns, then three dates. Documento, Scheda, Tracciabilita and RiferimentoFattura are
    // loaded but not listed here, so an update leaves the server's values alone.
    const QString colonneDoc = QStringLiteral(
        "NumDoc, TipoDoc, Imponibile, Imposta, BaseProvv, Esenti, Contrassegno, Vettore, Colli, NumReg, "
        "MeseReg, "
        "MastroIvaDestinazione, SottocontoIvaDestinazione, PRESTAZIONE, IVASOSPESA, LETTERAVETTURA, "
        "PagamentoContrassegno, DataDoc, DataRit, DataCons");
    struct Doc {
        int protocollo = 0, serieprima = 0;
        QVariantList values;
        // The second flag tells a document dropped by this store from one the user had already
        // hidden, as only the former has to be hidden in the work table afterwards.
        bool visibile = true, nascosto = false;
    };
    QList<Doc> docs;
    q = local.Run(
        QStringLiteral("SELECT Protocollo, SeriePrima, Visualizza, %1 FROM \"%2\" ORDER BY SeriePrima")
            .arg(colonneDoc, Nome(2)));
    while (Next(q)) {
        Doc doc;
        doc.protocollo = q.value(0).toInt();
        doc.serieprima = q.value(1).toInt();
        doc.visibile = q.value(2).toInt() == 1;
        // The first three columns are the keys and the visibility; columns 3 to 19 are the plain
        // values and 20 to 22 the dates.
        for (int i = 3; i < 20; ++i)
            doc.values << q.value(i);
        for (int i = 20; i < 23; ++i)
            doc.values << DateOf(q.value(i));
        docs << doc;
    }

    QList<Provvigione> provvigioni;
    q = local.Run(
        QStringLiteral("SELECT Serieprovv, Protocollo, Serieprima, Base_Provv, Perc_Provv, Provvig, Extra, "
                       "Cod_Sub, Visualizza FROM \"%1\" ORDER BY Serieprovv")
            .arg(Nome(3)));
    while (Next(q)) {
        Provvigione p;
        p.serieprovv = q.value(0).toInt();
        p.serieprima = q.value(2).toInt();
        // The ninth column, Visualizza, is left out of the values because it is not a column of
        // the server table.
        for (int i = 0; i < 8; ++i)
            p.values << q.value(i);
        p.visibile = q.value(8).toInt() == 1;
        provvigioni << p;
    }

    QList<RigaScadenza> scadenze;
    q = local.Run(
        QStringLiteral("SELECT SERIESCAD, Protocollo, Serieprima, Rata, Appunto, Importo, Conto, Rifprima, "
                       "Rifscad, Note, POSTIT, Scadenza, Visualizza FROM \"%1\" ORDER BY SERIESCAD")
            .arg(Nome(4)));
    while (Next(q)) {
        RigaScadenza s;
        s.seriescad = q.value(0).toInt();
        s.serieprima = q.value(2).toInt();
        for (int i = 0; i < 10; ++i)
            s.values << q.value(i);
        // The same conversion as on loading, so that a note neither changes its type nor turns
        // from null into an empty text.
        s.values << (q.value(10).isNull() ? QVariant(QMetaType(QMetaType::QString))
                                          : QVariant(ValueText(q.value(10))));
        s.values << DateOf(q.value(11));
        s.visibile = q.value(12).toInt() == 1;
        scadenze << s;
    }

    // What the kind does not use is dropped; a payment's commissions follow the amount paid. The
    // rows of each line are found through an index by Serieprima, in key order: a payment of
    // thousands of lines must not compare every line with every row.
    QHash<int, QList<int>> docsDi, provvigioniDi, scadenzeDi;
    // Only the index is filled here; the rows stay in their lists, because the positions are
    // needed again to change them and to pair them with the claimed due dates.
    for (int i = 0; i < docs.size(); ++i)
        docsDi[docs.at(i).serieprima] << i;
    for (int i = 0; i < provvigioni.size(); ++i)
        provvigioniDi[provvigioni.at(i).serieprima] << i;
    for (int i = 0; i < scadenze.size(); ++i)
        scadenzeDi[scadenze.at(i).serieprima] << i;
    for (const Riga &riga : righe) {
        // The details of a hidden line were hidden together with it by EliminaRiga, so they need
        // no handling here.
        if (!riga.visibile) continue;
        const QList<int> docsRiga = docsDi.value(riga.serieprima);
        const QList<int> provvigioniRiga = provvigioniDi.value(riga.serieprima);
        const QList<int> scadenzeRiga = scadenzeDi.value(riga.serieprima);
        // Neither kind has documents. Marking one as not visible makes the write step remove it
        // from the server if it had been stored.
        if (posizione == Pagamento || posizione == Generico)
            for (int i : docsRiga)
                if (docs[i].visibile) docs[i].visibile = false, docs[i].nascosto = true;
        if (posizione == Generico) {
            // A generic entry has no commissions or due dates either. The flag on the commission
            // lets the work table follow after the commit.
            for (int i : provvigioniRiga)
                provvigioni[i].visibile = false, provvigioni[i].scalata = true;
            for (int i : scadenzeRiga)
                scadenze[i].visibile = false;
        } else if (posizione == Pagamento) {
            // 1 leaves the commissions as they are, which is what happens when the line has no
            // visible due date or its instalment is empty.
            double fattore = 1;
            for (int i : scadenzeRiga) {
                const RigaScadenza &s = scadenze.at(i);
                if (!s.visibile) continue;
                // A first instalment of 0 gives nothing to scale by: the commissions go to 0.
                if (!Empty(s.values[3])) {
                    const double rata = s.values[3].toDouble();
                    // An instalment of 500 paid with 200 gives 0.4: a base of 1000, a commission
                    // of 50 and an extra of 10 become 400, 20 and 4.
                    fattore = rata == 0 ? 0 : riga.importo.toDouble() / rata;
                }
                // The first visible due date alone sets the factor.
                break;
            }
            for (int i : provvigioniRiga) {
                Provvigione &p = provvigioni[i];
                if (!p.visibile) continue;
                // Base, commission and extra are scaled; position 4, the rate, stays the same
                // because base and commission shrink together.
                for (int v : {3, 5, 6})
                    p.values[v] = p.values[v].toDouble() * fattore;
                p.scalata = true;
            }
        }
    }

    // The due dates the registration settles are claimed before anything is written or numbered:
    // one another workstation took refuses it by name, and a new registration takes its protocol
    // only once they are all held.
    QHash<int, ScadenzaBloccata> regolate; // index in scadenze -> the settled due date, locked
    for (int i = 0; i < scadenze.size(); ++i) {
        const RigaScadenza &s = scadenze.at(i);
        const int rifscad = IntOf(s.values[8]);
        // Rifscad 0 marks an instalment of this registration itself, which settles nothing and
        // needs no claim.
        if (!s.visibile || rifscad == 0) continue;
        const auto riga = rigaDi.constFind(s.serieprima);
        // The line supplies the amount paid, so a row whose line is not there or has another
        // protocol is not claimed, and the write step then skips its settlement.
        if (riga == rigaDi.constEnd() || righe.at(*riga).protocollo != s.values[1].toInt()) continue;
        // Claimed as the payment was worked out on it (its open amount in this registration's
        // currency): one settled, in full or in part, or removed elsewhere refuses the
        // registration, also when it is registered again.
        regolate.insert(
            i, BloccaScadenza(
                   m_dati, main, rifscad, QString(), divisa, Money::FromDouble(s.values[3].toDouble()), [&] {
                       // Describes the due date by its date and the line's description, for the
                       // message that refuses the registration.
                       return ScadenzaPresa(QStringLiteral("del %1 (%2)")
                                                .arg(FormatDate(DateOf(s.values[11]).toDate()),
                                                     righe.at(*riga).descrizione.toString()),
                                            QStringLiteral("saldata o cambiata"), testi::RifarePagamento);
                   }));
    }
    // The counter is used only for a new registration; one stored before keeps its protocol.
    const int protocollo = protocolloLetto != kProtocolloDaAssegnare
                               ? protocolloLetto
                               : m_dati.Puntatore(QStringLiteral("protocollo"), QStringLiteral("W"));
    // Replaces 0 with the new number and leaves other numbers alone. Header, lines and details
    // must end up with the same one, since loading finds them by protocol.
    const auto numerato = [protocollo](const QVariant &valore) {
        return valore.toInt() == kProtocolloDaAssegnare ? QVariant(protocollo) : valore;
    };
    for (Riga &riga : righe)
        riga.protocollo = numerato(riga.protocollo).toInt();
    for (Doc &doc : docs)
        doc.protocollo = numerato(doc.protocollo).toInt();
    for (Provvigione &p : provvigioni)
        p.values[1] = numerato(p.values[1]);
    for (RigaScadenza &s : scadenze)
        s.values[1] = numerato(s.values[1]);
    // The first five parameters, in this order, of both the UPDATE and the INSERT of REGISTRO; the
    // reference date is appended after them.
    const QVariantList testata = {protocollo, divisa, tipoReg, dataReg, numMag};

    // REGISTRO: the registration shown is updated, a new one inserted. One stored is written only
    // as it was read: another form (the document registered again from its form) or workstation
    // may have changed it since.
    int aggiornate = 0;
    if (MovimentoCorrente > 0) {
        // Read in this same transaction just before the writing, and compared with what the window
        // loaded. An empty state means that the registration is gone.
        const QStringList stato = StatoRegistrazione(main, MovimentoCorrente, true);
        if (stato != m_letto)
            throw db::Error(MovimentoCambiato(protocolloLetto) +
                            (stato.isEmpty() ? db::DeletedByOther : db::ChangedByOther));
        // With no reference date the stored one is kept. The CAST gives a type to the parameter,
        // which has none of its own inside COALESCE.
        QSqlQuery update = main.Prepare(QStringLiteral(
            "UPDATE REGISTRO SET PROTOCOLLO = ?, DIVISA = ?, TIPOREG = ?, DATAREG = ?, NUM_MAG = ?, "
            "DATARIF = COALESCE(CAST(? AS TIMESTAMP), DATARIF) WHERE GENERALE = ?"));
        Run(update, testata + QVariantList{dataRif, MovimentoCorrente});
        aggiornate = update.numRowsAffected();
    }
    if (aggiornate <= 0) {
        // GENERALE is not among the columns: the server supplies it, and it is read back by
        // protocol before the commit.
        QSqlQuery insert = main.Prepare(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DIVISA, TIPOREG, "
                                                       "DATAREG, NUM_MAG, DATARIF) VALUES (?,?,?,?,?,?)"));
        Run(insert, testata + QVariantList{dataRif});
    }

    {
        // Matching on the serial lets one statement serve for lines changed and lines added, with
        // no need to know which is which.
        QSqlQuery write =
            main.Prepare(QStringLiteral("UPDATE OR INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, "
                                        "DESCRIZIONE, IMPORTO, COD_MAS, COD_SUB, SEGNO, "
                                        "DARE, AVERE) VALUES (?,?,?,?,?,?,?,?,?) MATCHING (SERIEPRIMA)"));
        QSqlQuery remove = main.Prepare(QStringLiteral("DELETE FROM PRIMANOTA WHERE SERIEPRIMA = ?"));
        int scritte = 0;
        for (const Riga &riga : righe) {
            Avanza(++scritte, int(righe.size()));
            if (!riga.visibile) {
                // A line both added and hidden since the last store is not on the server, and the
                // DELETE then simply finds no row.
                Run(remove, {riga.serieprima});
                continue;
            }
            // The two sides are worked out again from the sign, so the stored columns agree with
            // it whatever the work row held.
            const bool avere = riga.segno.toString() == QLatin1String("A");
            const double importo = riga.importo.toDouble();
            Run(write, {riga.serieprima, riga.protocollo, riga.descrizione, riga.importo, riga.codMas,
                        riga.codSub, riga.segno, avere ? 0.0 : importo, avere ? importo : 0.0});
        }
    }

    {
        // Written as UPDATE with a fallback to INSERT and not as a single matching statement,
        // because an update must keep the stored dates where the work row has none.
        QSqlQuery update = main.Prepare(QStringLiteral(
            "UPDATE FATTURE SET NUMDOC = ?, TIPODOC = ?, IMPONIBILE = ?, IMPOSTA = ?, BASEPROVV = ?, ESENTI "
            "= ?, "
            "CONTRASSEGNO = ?, AGENTE = ?, COLLI = ?, NUMREG = ?, MESEREG = ?, MASTROIVADESTINAZIONE = ?, "
            "SOTTOCONTOIVADESTINAZIONE = ?, PRESTAZIONE = ?, IVASOSPESA = ?, LETTERAVETTURA = ?, "
            "PAGAMENTOCONTRASSEGNO = ?, DATADOC = COALESCE(CAST(? AS TIMESTAMP), DATADOC), "
            "DATARIT = COALESCE(CAST(? AS DATE), DATARIT), DATACONS = COALESCE(CAST(? AS DATE), DATACONS) "
            "WHERE SERIEPRIMA = ? AND PROTOCOLLO = ?"));
        // The same parameter order as the UPDATE, including the two keys at the end, so that one
        // list of values serves both.
        QSqlQuery insert = main.Prepare(QStringLiteral(
            "INSERT INTO FATTURE (NUMDOC, TIPODOC, IMPONIBILE, IMPOSTA, BASEPROVV, ESENTI, CONTRASSEGNO, "
            "AGENTE, "
            "COLLI, NUMREG, MESEREG, MASTROIVADESTINAZIONE, SOTTOCONTOIVADESTINAZIONE, PRESTAZIONE, "
            "IVASOSPESA, "
            "LETTERAVETTURA, PAGAMENTOCONTRASSEGNO, DATADOC, DATARIT, DATACONS, SERIEPRIMA, PROTOCOLLO) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (const Doc &doc : docs) {
            const QVariantList key = {doc.serieprima, doc.protocollo};
            if (!doc.visibile) {
                // Goes through the documents module, which removes the document of this line and
                // protocol within the same transaction.
                documents::EliminaDocumentoRegistrazione(main, doc.serieprima, doc.protocollo);
                continue;
            }
            Run(update, doc.values + key);
            // No row changed means that the document is not on the server yet.
            if (update.numRowsAffected() <= 0) Run(insert, doc.values + key);
        }
    }

    {
        QSqlQuery write =
            main.Prepare(QStringLiteral("UPDATE OR INSERT INTO PROVVIGIONI (SERIEPROVV, PROTOCOLLO, "
                                        "SERIEPRIMA, BASE_PROVV, PERC_PROVV, PROVVIG, "
                                        "EXTRA, COD_SUB) VALUES (?,?,?,?,?,?,?,?) MATCHING (SERIEPROVV)"));
        QSqlQuery remove = main.Prepare(QStringLiteral("DELETE FROM PROVVIGIONI WHERE SERIEPROVV = ?"));
        for (const Provvigione &p : provvigioni) {
            // The values are already scaled for a payment, and a commission dropped because of the
            // kind counts as hidden here.
            if (p.visibile)
                Run(write, p.values);
            else
                Run(remove, {p.serieprovv});
        }
    }

    QList<int> scadenzeTolte; // work rows that go once the registration is committed
    {
        QSqlQuery write =
            main.Prepare(QStringLiteral("UPDATE OR INSERT INTO SCADENZE (SERIESCAD, PROTOCOLLO, SERIEPRIMA, "
                                        "RATA, APPUNTO, IMPORTO, CONTO, "
                                        "RIFPRIMA, RIFSCAD, NOTE, POSTIT, SCADENZA) VALUES "
                                        "(?,?,?,?,?,?,?,?,?,?,?,?) MATCHING (SERIESCAD)"));
        QSqlQuery remove = main.Prepare(QStringLiteral("DELETE FROM SCADENZE WHERE SERIESCAD = ?"));
        // For the due date being settled, which belongs to another registration: only its open
        // amount is changed.
        QSqlQuery lower = main.Prepare(QStringLiteral("UPDATE SCADENZE SET RATA = ? WHERE SERIESCAD = ?"));
        for (int i = 0; i < scadenze.size(); ++i) {
            const RigaScadenza &s = scadenze.at(i);
            if (!s.visibile) {
                Run(remove, {s.seriescad});
                scadenzeTolte << s.seriescad;
                continue;
            }
            const int rifscad = IntOf(s.values[8]);
            // An instalment of this registration is stored as it stands; the steps that follow are
            // for settlements.
            if (rifscad == 0) {
                Run(write, s.values);
                continue;
            }
            scadenzeTolte << s.seriescad; // a settlement row is never stored
            const auto scadenza = regolate.constFind(i);
            // Nothing was claimed for this row, so no other due date is touched.
            if (scadenza == regolate.constEnd()) continue;
            const auto riga = rigaDi.constFind(s.serieprima);
            // What remains open, in the currency of the due date: its locked amount less the
            // line's amount converted. In one currency, 500 less a payment of 200 leaves 300.
            const double nuova = m_dati.Cambia(scadenza->divisa, scadenza->divisa, scadenza->rata) -
                                 m_dati.Cambia(divisa, scadenza->divisa, righe.at(*riga).importo.toDouble());
            // What the payment takes is logged with its registration, so that deleting it gives
            // the due date back.
            const bool saldata = Arrotonda(nuova, 4) <= 0;
            // Logs the amount taken, here 500 less 300, that is 200, against the protocol that
            // settles it. This is why the protocol has to be known by now.
            documents::RegistraScadenzaUsata(main, protocollo, rifscad, scadenza->rata - nuova, saldata);
            if (!saldata)
                Run(lower, {nuova, rifscad});
            else
                Run(remove, {rifscad});
        }
    }
    // A new registration got its internal number from the server, so it is looked up by protocol.
    const QVariant generale =
        main.SelectValue(QStringLiteral("SELECT GENERALE FROM REGISTRO WHERE PROTOCOLLO = ?"), {protocollo});
    // Taken inside the transaction, so it includes what was just written and nothing committed
    // later by others. It replaces m_letto only after the commit; a failed attempt keeps the old
    // state to compare with.
    QStringList scritto = StatoRegistrazione(main, generale.toInt());
    transazione.Commit();
    m_letto = std::move(scritto);

    // The work tables follow what was stored.
    ChiudiTabelle();
    // A transaction of its own on the local store: the server has already committed and does not
    // depend on it.
    db::Transaction lavoro(local);
    {
        QSqlQuery hide =
            local.Prepare(QStringLiteral("UPDATE \"%1\" SET Visualizza = 0 WHERE SeriePrima = ? AND "
                                         "Protocollo = ?")
                              .arg(Nome(2)));
        for (const Doc &doc : docs)
            if (doc.nascosto) Run(hide, {doc.serieprima, doc.protocollo});
        // The rate is not written, as scaling leaves it alone. Visibility is, for the commissions
        // dropped from a generic entry.
        QSqlQuery commission =
            local.Prepare(QStringLiteral("UPDATE \"%1\" SET Base_Provv = ?, Provvig = ?, Extra = ?, "
                                         "Visualizza = ? WHERE Serieprovv = ?")
                              .arg(Nome(3)));
        for (const Provvigione &p : provvigioni)
            if (p.scalata)
                Run(commission, {p.values[3], p.values[5], p.values[6], p.visibile ? 1 : 0, p.serieprovv});
        QSqlQuery dropDue =
            local.Prepare(QStringLiteral("DELETE FROM \"%1\" WHERE SERIESCAD = ?").arg(Nome(4)));
        // A settlement row left here would be claimed and subtracted again if the same
        // registration were stored once more.
        for (int seriescad : scadenzeTolte)
            Run(dropDue, {seriescad});
        // From now on the registration counts as stored, so NuovoDocumento is false and no lines
        // are generated again.
        local.ExecSQL(QStringLiteral("UPDATE \"%1\" SET Generale = ?").arg(Nome(0)), {generale});
        // Rows typed before the number was given still carry 0. For a registration already
        // numbered these updates find nothing to change.
        for (int tabella = 0; tabella < 5; ++tabella)
            local.ExecSQL(
                QStringLiteral("UPDATE \"%1\" SET Protocollo = ? WHERE Protocollo = ?").arg(Nome(tabella)),
                {protocollo, kProtocolloDaAssegnare});
        // Storing again now updates this registration instead of inserting a second one.
        MovimentoCorrente = generale.toInt();
        m_cursore = protocollo;
    }
    lavoro.Commit();
    m_variato = false;
}

// ---- Deleting --------------------------------------------------------------------------------

QString Primanota::GestioneCassa(const QString &documento) const
{
    // No document code means no model to look up, and an empty answer.
    if (documento.trimmed().isEmpty()) return QString();
    // Read again before the lookup, so that a change to the model takes effect without reopening
    // the window.
    TDati::RefreshQuery(m_dati.Modelli);
    return m_dati.Modelli->Lookup(QStringLiteral("CODICE"), documento, QStringLiteral("GESTIONECASSA"))
        .toString();
}

// Throws when the user may not delete, and returns quietly otherwise. The refusals are raised with
// the warning flag set.
void Primanota::ControllaPermessi(const QString &documento, const QDate &dataDoc) const
{
    const app::PermissionFlags &flags = app::CurrentSession().flags;
    const QDate chiusura = DateOf(app::SettingValue(QStringLiteral("DataChiusura"))).toDate();
    // The till closing protects documents up to and including its date: with a closing on the
    // 31st, a document of the 31st is refused and one of the following day passes. If either date
    // is missing this rule does not apply.
    if (flags.bloccoChiusura && GestioneCassa(documento) == QLatin1String("S") && chiusura.isValid() &&
        dataDoc.isValid() && chiusura >= dataDoc)
        throw PrimanotaError({testi::NonAutorizzato}, true);
    // This permission applies whatever the document and its date are.
    if (flags.bloccoTx) throw PrimanotaError({testi::NonAutorizzato}, true);
}

void Primanota::EliminaMovimento(bool followNext)
{
    // The document of the first line decides whether the till closing protects the registration.
    QSqlQuery first = m_dati.Database3->Run(
        QStringLiteral(
            "SELECT f.Documento, f.DataDoc FROM \"%1\" f WHERE f.Visualizza = 1 AND f.SeriePrima = "
            "(SELECT MIN(Serieprima) FROM \"%2\" WHERE Visualizza = 1)")
            .arg(Nome(2), Nome(1)));
    // A first line without a document passes an empty code and no date, so only the general
    // permission is tested.
    const bool documento = Next(first);
    ControllaPermessi(documento ? first.value(0).toString() : QString(),
                      documento ? DateOf(first.value(1)).toDate() : QDate());
    // Ends the reading of the work tables, which Riavvia empties further on.
    first.finish();

    db::Database &main = *m_dati.Database2;
    // Taken before the loop because Riavvia clears the header, while the search for the
    // neighbouring registration still needs the number.
    const int protocollo = Table1->FieldByName(QStringLiteral("Protocollo")).AsInteger();
    // A deletion or registration of the same registration on another workstation holds its rows
    // until it commits: this one waits for it and runs again, and then finds it changed or gone.
    app::Contesa contesa(MovimentoConteso(protocollo));
    for (;;) {
        try {
            // Created inside the try block, so that an error ends the transaction before the
            // handler waits; nothing stays held during the pause.
            app::TransazioneInAttesa transaction(main, db::Transaction::Pending::Discard);
            // Deleted only as the window read it: a registration another workstation changed or
            // deleted since is refused by its number, and the window shows it as it is now.
            if (MovimentoCorrente > 0) {
                // The same comparison as when storing, made in the transaction that deletes.
                const QStringList stato = StatoRegistrazione(main, MovimentoCorrente, true);
                if (stato != m_letto)
                    throw db::Error(MovimentoCambiato(protocollo) +
                                    (stato.isEmpty() ? db::DeletedByOther : db::ChangedByOther));
            }
            // A registration never stored has no number yet, and nothing on the server.
            if (protocollo != kProtocolloDaAssegnare) documents::EliminaRigheRegistrazione(main, protocollo);
            // The rows tied to the protocol go first and the header after them, in one
            // transaction, so a failure leaves the registration whole.
            main.ExecSQL(QStringLiteral("DELETE FROM REGISTRO WHERE GENERALE = ?"), {MovimentoCorrente});
            transaction.Commit();
            break;
        } catch (const db::Error &error) {
            // The message of the error itself, unless waiting for the other workstation runs out
            // of time; then that message is the one shown.
            QString motivo = error.Message();
            try {
                if (contesa.Ancora(error)) continue;
            } catch (const app::ContesaScaduta &tenuto) {
                motivo = tenuto.Message();
            }
            // The work tables are rebuilt from the server before the refusal is thrown. If the
            // registration no longer exists, RiprendiMovimento shows the last one.
            Riavvia();
            RiprendiMovimento();
            throw PrimanotaError({testi::ErroreCancellazione, motivo});
        }
    }
    if (followNext) {
        // The following protocol is preferred, then the one before: with 10, 12 and 15, deleting
        // 12 leads to 15, and deleting 15 leads to 12.
        QVariant next = main.SelectValue(
            QStringLiteral("SELECT FIRST 1 GENERALE FROM REGISTRO WHERE PROTOCOLLO > ? ORDER BY PROTOCOLLO"),
            {protocollo});
        if (next.isNull())
            next = main.SelectValue(
                QStringLiteral(
                    "SELECT FIRST 1 GENERALE FROM REGISTRO WHERE PROTOCOLLO < ? ORDER BY PROTOCOLLO DESC"),
                {protocollo});
        MovimentoCorrente = IntOf(next);
    } else {
        // No registration is asked for, so RiprendiMovimento falls back to the one with the
        // highest internal number, or to a new one when none is left.
        MovimentoCorrente = 0;
    }
    Riavvia();
    RiprendiMovimento();
}

// ---- Navigation ------------------------------------------------------------------------------

void Primanota::Naviga(Verso verso)
{
    if (verso == Verso::Aggiorna) {
        // A registration never stored has nothing to be read again, and what was typed stays.
        if (MovimentoCorrente <= 0) return;
        Riavvia();
        RiprendiMovimento();
        return;
    }
    db::Database &main = *m_dati.Database2;
    // Previous and next follow the registrations in key order from the one last shown, as a
    // cursor over REGISTRO would; a new registration stands after the last one.
    if (m_cursore == 0)
        m_cursore = IntOf(main.SelectValue(QStringLiteral("SELECT MIN(PROTOCOLLO) FROM REGISTRO")));
    // The protocol last shown, the starting point of previous and next. After NuovoMovimento it
    // lies beyond the last one, so "Precedente" finds the last registration.
    const QVariantList protocollo = {m_cursore};
    QVariant found;
    switch (verso) {
    // First and last go by the internal number, while previous and next go by the protocol.
    case Verso::Primo:
        found = main.SelectValue(QStringLiteral("select min(generale) from registro"));
        break;
    case Verso::Ultimo:
        found = main.SelectValue(QStringLiteral("select max(generale) from registro"));
        break;
    case Verso::Precedente:
        found = main.SelectValue(
            QStringLiteral(
                "SELECT FIRST 1 GENERALE FROM REGISTRO WHERE PROTOCOLLO < ? ORDER BY PROTOCOLLO DESC"),
            protocollo);
        break;
    case Verso::Successivo:
        found = main.SelectValue(
            QStringLiteral("SELECT FIRST 1 GENERALE FROM REGISTRO WHERE PROTOCOLLO > ? ORDER BY PROTOCOLLO"),
            protocollo);
        break;
    case Verso::Inserisci:
        // 0 and not null, so that the assignment below takes it and a new registration is started.
        found = 0;
        DescrizioneCorrente = testi::InserisciDescrizione;
        break;
    // Already handled at the top of the method; listed so that the switch names each value.
    case Verso::Aggiorna:
        break;
    }
    // At either end there is no neighbour, and the registration at the cursor is read again. When
    // the cursor is past the last one, none matches and a new registration is begun.
    if (!found.isNull())
        MovimentoCorrente = found.toInt();
    else if (verso == Verso::Precedente || verso == Verso::Successivo)
        MovimentoCorrente = IntOf(main.SelectValue(
            QStringLiteral("SELECT GENERALE FROM REGISTRO WHERE PROTOCOLLO = ?"), protocollo));
    // The copies are emptied before either branch, so nothing of the registration left behind
    // remains in them.
    Riavvia();
    if (MovimentoCorrente <= 0) {
        MovimentoCorrente = 0;
        NuovoMovimento();
        CalcolaSaldo();
    } else {
        RiprendiMovimento();
    }
}

// ---- Soft delete -----------------------------------------------------------------------------

void Primanota::EliminaRiga()
{
    // Hides the current line together with its documents, commissions and due dates. Nothing
    // changes on the server until the registration is stored.
    if (!Table2->Active() || Table2->IsEmpty()) return;
    // A line still being inserted has not reached the work table, so cancelling it is enough.
    if (Table2->State() == db::DataSetState::Insert) {
        Table2->Cancel();
        return;
    }
    Table2->CheckBrowseMode();
    // Set by hand because the rows are hidden by SQL, which does not run AfterPost.
    m_variato = true;
    // Taken before the updates: after the refresh the cursor stands on another line.
    const int serie = SerieCorrente();
    db::Database &local = *m_dati.Database3;
    for (int i : {2, 3, 4})
        local.ExecSQL(
            QStringLiteral("UPDATE \"%1\" SET Visualizza = 0 WHERE Serieprima = ? AND Visualizza = 1")
                .arg(Nome(i)),
            {serie});
    local.ExecSQL(QStringLiteral("UPDATE \"%1\" SET Visualizza = 0 WHERE Serieprima = ?").arg(Nome(1)),
                  {serie});
    // Reads the lines again so that the filter leaves out the one just hidden.
    Table2->Refresh();
    // A serial no line has, so that SeguiRiga refreshes the details even if its own shortcut would
    // find the line unchanged.
    m_serieFiltro = -1;
    SeguiRiga();
    // The hidden line no longer counts, so the balance and the description proposed for the next
    // line change.
    CalcolaSaldo();
}

// Hides the current document, commission or due date. It goes through the dataset, unlike
// EliminaRiga, so AfterPost notes the change.
void Primanota::EliminaDettaglio(db::Table &table)
{
    if (!table.Active() || table.IsEmpty()) return;
    if (table.State() == db::DataSetState::Insert) {
        table.Cancel();
        return;
    }
    table.Edit();
    table.FieldByName(QStringLiteral("Visualizza")).SetAsInteger(0);
    table.Post();
    // The posted row no longer passes the filter; the refresh takes it off the list.
    table.Refresh();
    // Computed once more after the refresh, when the hidden instalment is gone from the rows.
    if (&table == Table5) CalcolaTotaleRate();
}

} // namespace bookkeeping
