/*
 * Gives each document form its own six working tables in the local store, copied from templates
 * under a common number, and looks after them until the form closes. CreaTabelle comes first,
 * since it makes, names and reserves the copies; ApriDocumento then opens them, and Chiudi drops
 * them or leaves lines and details behind as a kept list, which ApriDistinta can later bring into
 * another form. The register of copies in use keeps two forms off the same table. Deleting a line
 * or detail only clears its Visualizza flag, which the filters read. Recalled notes and orders
 * live in memory and follow a kept list in a side table.
 */
#include "documents/Tabelle.h"

#include "app/CopieInUso.h"
#include "app/Dati.h"
#include "platform/core/Italian.h"
#include "platform/core/ValueText.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace documents {

using db::FieldType;

const QString kDistintaInUso = QStringLiteral("Impossibile caricare il documento. Distinta già in uso.");
const QString kErroreCreazioneFile = QStringLiteral("Errore durante la creazione del file.");
const QString kConservareDistinta = QStringLiteral("Vuoi conservare la distinta di questo documento?");

namespace {

// The order in which the copies are created, opened and dropped. Lookups go through Indice
// instead, so they do not depend on it.
constexpr Copia kOrdine[] = {Copia::Int, Copia::Iva, Copia::Scad, Copia::Tot, Copia::Mov, Copia::Det};

// The enum value is the position in the name and table arrays of this file, which list Int, Iva,
// Scad, Tot, Mov, Det. A change to the enum must be made in each of those arrays too.
int Indice(Copia copia)
{
    return int(copia);
}

const QString &Visualizza()
{
    static const QString name = QStringLiteral("Visualizza");
    return name;
}

bool Visibile(db::Dataset &ds)
{
    return ds.FieldByName(Visualizza()).AsBoolean();
}

// Table and column names cannot be bound as query parameters, so they are quoted into the SQL
// text.
QString Quoted(const QString &table)
{
    return QLatin1Char('"') + table + QLatin1Char('"');
}

// The number of a lines copy ("Mov12" -> 12), 0 when the name is none.
int NumeroRighe(const QString &table)
{
    // The whole name must match, so "Mov12b" is none. "Mov0" and a number too large for an int
    // also give 0, which callers read as no lines copy.
    static const QRegularExpression pattern(QStringLiteral("^mov(\\d+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(table);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The table that keeps, beside a kept list "Mov" + n, what its lines were recalled from.
QString NomeRichiami(const QString &nomeRighe)
{
    // "Mov3" gives "Ric3". A name that is no lines copy would give "Ric0", so Chiudi tests the
    // number first.
    return QStringLiteral("Ric") + QString::number(NumeroRighe(nomeRighe));
}

// The row identity of the copies (see the templates): declared so that a copy made from a
// dataset gets it as its key again.
void DichiaraChiave(db::Table *table, const QString &name)
{
    table->AddField(name, FieldType::AutoInc);
}

void DichiaraRighe(db::Table &mov)
{
    DichiaraChiave(&mov, QStringLiteral("IdRiga"));
    for (const char *name : {"Colli", "ColliOmaggio"})
        mov.AddField(QLatin1String(name)).SetDisplayFormat(QStringLiteral("####0"));
    for (const char *name : {"Confezione", "ConfezioneOmaggio", "Sc1", "Sc2", "Sc3", "Sc4", "Provv"})
        mov.AddField(QLatin1String(name)).SetDisplayFormat(QStringLiteral("####0.00"));
    mov.AddField(QStringLiteral("Spese")).SetDisplayFormat(QStringLiteral("###0.00"));
    for (const char *name :
         {"TotaleQuantita", "ImportoIC", "ImportoIE", "Ufficiale", "Divisa2", "TotaleIE", "TotaleIC"})
        mov.AddCalcField(QLatin1String(name), FieldType::Float);
    mov.AddCalcField(QStringLiteral("Finito"), FieldType::Currency);
    mov.FieldByName(QStringLiteral("TotaleQuantita")).SetDisplayFormat(QStringLiteral("######0.00"));
    // The lookups need the shared datasets. Without them the copy still works but lacks these
    // fields, so code that can run in both cases must look them up with FindField, as
    // ScriviBordero does for Um.
    if (Dati) {
        mov.AddLookupField(QStringLiteral("Causale"), FieldType::String, 20, Dati->CodMag,
                           QStringLiteral("Id_Mag"), QStringLiteral("ID_MAG"), QStringLiteral("DES_MAG"));
        mov.AddLookupField(QStringLiteral("Reparto"), FieldType::String, 30, Dati->Reparti,
                           QStringLiteral("Cod_Rep"), QStringLiteral("COD_REP"), QStringLiteral("DES_REP"));
        mov.AddLookupField(QStringLiteral("CIva"), FieldType::String, 20, Dati->Iva,
                           QStringLiteral("Cod_Iva"), QStringLiteral("COD_IVA"), QStringLiteral("ID_IVA"));
        mov.AddLookupField(QStringLiteral("Rif"), FieldType::String, 10, Dati->Depositi,
                           QStringLiteral("Magazzino"), QStringLiteral("NUM_MAG"),
                           QStringLiteral("MAGAZZINO"));
        mov.AddLookupField(QStringLiteral("Um"), FieldType::String, 20, Dati->Misure,
                           QStringLiteral("Cod_Mis"), QStringLiteral("COD_MIS"), QStringLiteral("ID_MIS"));
        mov.AddLookupField(QStringLiteral("Imb"), FieldType::String, 2, Dati->Imballi,
                           QStringLiteral("Cod_Imb"), QStringLiteral("COD_IMB"), QStringLiteral("ID_IMB"));
        mov.AddLookupField(QStringLiteral("Omaggio"), FieldType::String, 1, Dati->Iva,
                           QStringLiteral("Cod_Iva"), QStringLiteral("COD_IVA"), QStringLiteral("OMAGGIO"));
        mov.AddLookupField(QStringLiteral("FlagOmaggio"), FieldType::String, 1, Dati->Iva,
                           QStringLiteral("Cod_Iva"), QStringLiteral("COD_IVA"),
                           QStringLiteral("FLAGOMAGGIO"));
    }
    // The quantity moved by a line; the amounts are the line entry's.
    mov.OnCalcFields = [](db::Dataset &ds) {
        // 2 packages of 6 and 1 free package of 6 give 18.
        ds.FieldByName(QStringLiteral("TotaleQuantita"))
            .SetAsFloat(ds.FieldByName(QStringLiteral("Colli")).AsFloat() *
                            ds.FieldByName(QStringLiteral("Confezione")).AsFloat() +
                        ds.FieldByName(QStringLiteral("ColliOmaggio")).AsFloat() *
                            ds.FieldByName(QStringLiteral("ConfezioneOmaggio")).AsFloat());
    };
}

} // namespace

QString NomeModello(Copia copia)
{
    static const char *names[] = {"DocInt", "DocIva", "DocScad", "DocTot", "DocMov", "DocDet"};
    return QLatin1String(names[Indice(copia)]);
}

QList<int> BolleUnite(const QVariant &colonna)
{
    // Anything that is not a positive whole number is passed over: "12, 0,x,15" gives 12 and 15,
    // and a null column gives an empty list.
    QList<int> bolle;
    for (const QString &parte : colonna.toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const int serie = parte.trimmed().toInt(); serie > 0) bolle << serie;
    return bolle;
}

QString TestoBolleUnite(const QList<int> &bolle)
{
    QStringList parti;
    for (int serie : bolle)
        parti << QString::number(serie);
    return parti.join(QLatin1Char(','));
}

// Takes a snapshot of a stored note: a description for messages, the invoice it refers to (0 when
// null) and its lines as one text, so that two readings can be compared. A note whose header is
// gone gives nullopt; one without lines gives an empty text.
std::optional<TabelleDocumento::NotaRichiamata> TabelleDocumento::LeggiNota(db::Database &main,
                                                                            int serieprima)
{
    QSqlQuery testa =
        main.Run(QStringLiteral("SELECT TipoDoc, NumDoc, DataDoc, COALESCE(RiferimentoFattura, 0) "
                                "FROM FATTURE WHERE Serieprima = ?"),
                 {serieprima});
    if (!db::Avanti(testa)) return std::nullopt;
    const auto testo = [](const QVariant &v) { return ValueText(v).trimmed(); };
    NotaRichiamata nota;
    nota.descrizione =
        QStringLiteral("%1 nr. %2 del %3")
            .arg(testo(testa.value(0)), testo(testa.value(1)), FormatDate(testa.value(2).toDate()));
    nota.riferimento = testa.value(3).toInt();
    testa.finish();
    // What an invoice takes over from each line: a line added, removed or changed (3 pieces cut to
    // 1) gives another text.
    QSqlQuery righe = main.Run(
        QStringLiteral("SELECT Seriemag, CodiceArticolo, CodiceProdotto, Colli, Confezione, ColliOmaggio, "
                       "ConfezioneOmaggio, UnitarioIE, UnitarioIC, Sc1, Sc2, Sc3, Sc4, Id_Mag, Magazzino, "
                       "Cod_Iva FROM MAGAZZINO WHERE Serieprima = ? ORDER BY Seriemag"),
        {serieprima});
    QStringList parti;
    while (db::Avanti(righe)) {
        QStringList valori;
        // The bound and the index 13 (Id_Mag, the one column kept as text) follow the SELECT above
        // and must change with it. The text is also stored with kept lists, so another format
        // would no longer equal the text saved earlier.
        for (int i = 0; i < 16; ++i) {
            const QVariant v = righe.value(i);
            if (v.isNull())
                valori << QString();
            else if (i == 13)
                valori << testo(v);
            else
                valori << QString::number(std::round(v.toDouble() * 10000.0) / 10000.0, 'f', 4);
        }
        parti << valori.join(QLatin1Char(','));
    }
    nota.righe = parti.join(QLatin1Char(';'));
    return nota;
}

QString PrefissoCopia(Copia copia)
{
    static const char *names[] = {"Int", "Iva", "Scad", "Tot", "Mov", "Det"};
    return QLatin1String(names[Indice(copia)]);
}

Conservazione DecidiConservazione(bool proprietarioPrincipale, bool conservaDistinte, bool confermaDistinte,
                                  bool haRighe)
{
    // One missing condition is enough to drop the lines; the confirmation switch only matters once
    // all three hold, and then chooses between asking and keeping silently.
    if (!proprietarioPrincipale || !conservaDistinte || !haRighe) return Conservazione::Elimina;
    return confermaDistinte ? Conservazione::Chiedi : Conservazione::Conserva;
}

TabelleDocumento::TabelleDocumento(db::Database *local, QObject *parent) : QObject(parent), m_local(local)
{
    // The tables have no name until CreaTabelle. Their fields are declared now and stay with the
    // objects when the name changes.
    Int = new db::Table(local, QString(), this);
    Iva = new db::Table(local, QString(), this);
    Scad = new db::Table(local, QString(), this);
    Tot = new db::Table(local, QString(), this);
    Mov = new db::Table(local, QString(), this);
    Det = new db::Table(local, QString(), this);
    Grezza = new db::Table(local, QString(), this);
    DichiaraCampi();
}

TabelleDocumento::~TabelleDocumento()
{
    // Only the reservations end here. Dropping the tables is left to Chiudi, which can throw and
    // so has no place in a destructor.
    app::RilasciaCopie(this);
}

void TabelleDocumento::DichiaraCampi()
{
    DichiaraChiave(Int, QStringLiteral("Identificativo"));
    for (const char *name : {"Data", "Consegna", "InizioTrasporto", "DataRiferimento"})
        Int->AddField(QLatin1String(name)).SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    Int->AddField(QStringLiteral("OraTrasporto")).SetEditMask(QStringLiteral("00:00;1;_"));
    for (const char *name : {"Prov1", "Prov2", "Peso"})
        Int->AddField(QLatin1String(name)).SetDisplayFormat(QStringLiteral("###0.00"));
    for (const char *name : {"Sc1", "Sc2"})
        Int->AddField(QLatin1String(name)).SetDisplayFormat(QStringLiteral("##0.00"));
    Int->AddField(QStringLiteral("Cauzione")).SetDisplayFormat(QStringLiteral("###,###,##0"));
    Int->AddCalcField(QStringLiteral("Totale2"), FieldType::Float);
    Int->AddCalcField(QStringLiteral("DaPagare2"), FieldType::Float);

    DichiaraChiave(Iva, QStringLiteral("IdRiga"));
    Iva->AddCalcField(QStringLiteral("Descrizione"), FieldType::String, 30);
    Iva->AddCalcField(QStringLiteral("Imposta"), FieldType::Float);
    Iva->AddCalcField(QStringLiteral("Iva"), FieldType::Integer);
    Iva->AddCalcField(QStringLiteral("IdIva"), FieldType::String, 20);
    Iva->AddCalcField(QStringLiteral("ImponibileNetto"), FieldType::Float);
    Iva->AddCalcField(QStringLiteral("RepIva"), FieldType::SmallInt);

    DichiaraChiave(Scad, QStringLiteral("IdRiga"));
    Scad->AddField(QStringLiteral("Scadenza"))
        .SetEditMask(QStringLiteral("!99/99/0000;1;_"))
        .SetRequired(true);

    DichiaraChiave(Tot, QStringLiteral("IdRiga"));
    Tot->AddCalcField(QStringLiteral("Movimento"), FieldType::Float);

    DichiaraRighe(*Mov);
    // Hidden rows stay in the store, and the filter takes effect when ApriTutte switches it on.
    Mov->Filter = Visibile;
    // A new line is visible and numbered after every line the copy ever had.
    Mov->OnNewRecord = [this](db::Dataset &ds) {
        ds.FieldByName(Visualizza()).SetAsBoolean(true);
        ds.FieldByName(QStringLiteral("Rigo")).SetAsInteger(NuovoRigo());
    };
    // A line with neither article nor description is never stored: one with nothing typed in it
    // is dropped, one with a quantity or a price typed is refused by its code column.
    Mov->BeforePost = [this](db::Dataset &ds) {
        if (ds.FieldByName(QStringLiteral("CodiceArticolo")).AsInteger() != 0 ||
            !ds.FieldByName(QStringLiteral("Descrizione")).AsString().trimmed().isEmpty())
            return;
        // Cancel discards the empty line, then Abort stops the Post in progress without a message
        // to the user.
        if (!ds.Modified()) {
            ds.Cancel();
            throw db::Abort();
        }
        // The form can supply the title its code column shows; without the callback the message
        // says "Codice".
        const QString titolo = CodiceMancante ? CodiceMancante() : QStringLiteral("Codice");
        throw db::Error(QStringLiteral("Il campo '%1' deve avere un valore.").arg(titolo));
    };
    // Lines and details are hidden, never deleted; the delete itself is dropped silently.
    Mov->BeforeDelete = [this](db::Dataset &) {
        NascondiRigo();
        throw db::Abort();
    };

    DichiaraChiave(Det, QStringLiteral("IdRiga"));
    for (const char *name : {"Quantita", "Omaggio"})
        Det->AddField(QLatin1String(name)).SetDisplayFormat(QStringLiteral("####0.00"));
    for (const char *name : {"ColliN", "ColliO"})
        Det->AddField(QLatin1String(name)).SetDisplayFormat(QStringLiteral("#####0"));
    Det->AddField(QStringLiteral("Dettaglio")).SetRequired(true);
    Det->AddCalcField(QStringLiteral("Esistenza"), FieldType::Float)
        .SetDisplayFormat(QStringLiteral("######0.00"));
    Det->Filter = Visibile;
    // Unlike a new line, a new detail gets no Rigo here; whoever adds it must tie it to its line.
    Det->OnNewRecord = [](db::Dataset &ds) { ds.FieldByName(Visualizza()).SetAsBoolean(true); };
    Det->BeforeDelete = [this](db::Dataset &) {
        NascondiDettaglio();
        throw db::Abort();
    };
}

QString TabelleDocumento::NomeCopia(Copia copia) const
{
    return m_nomi[Indice(copia)];
}

db::Table *TabelleDocumento::Tabella(Copia copia) const
{
    db::Table *tables[] = {Int, Iva, Scad, Tot, Mov, Det};
    return tables[Indice(copia)];
}

void TabelleDocumento::Svuota(const QString &tabella)
{
    // This works on the stored table, so hidden rows go as well.
    m_local->ExecSQL(QStringLiteral("DELETE FROM ") + Quoted(tabella));
}

void TabelleDocumento::Elimina(const QString &tabella)
{
    m_local->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ") + Quoted(tabella));
}

void TabelleDocumento::CreaTabelle(int n)
{
    QString nomi[6];
    for (Copia copia : kOrdine)
        nomi[Indice(copia)] = PrefissoCopia(copia) + QString::number(n);
    // All six names are checked before anything is touched, so a busy number leaves the form's
    // present copies as they were.
    for (const QString &nome : nomi)
        if (app::CopiaInUso(nome))
            throw db::Error(QStringLiteral("Impossibile creare le tabelle di lavoro del documento: la "
                                           "tabella %1 è in uso.")
                                .arg(nome));
    try {
        db::Transaction transaction(*m_local);
        for (Copia copia : kOrdine) {
            const QString modello = NomeModello(copia);
            // Header, lines and details must start empty, so rows left in their templates are
            // removed. The other three templates keep theirs, and BatchAppend copies those rows
            // into the new tables.
            if (copia == Copia::Int || copia == Copia::Mov || copia == Copia::Det) Svuota(modello);
            db::Table *copy = Tabella(copia);
            copy->Close();
            // The template read through the copy's own declarations, so that the copy has the
            // same columns and key.
            copy->SetTableName(modello);
            copy->Open();
            const QString &nome = nomi[Indice(copia)];
            // A copy of this number left by a run that ended abnormally is made again.
            Elimina(nome);
            db::CreateTableLike(*m_local, nome, *copy);
            db::Table destination(m_local, nome);
            db::BatchAppend(*copy, destination);
            destination.Close();
            copy->Close();
        }
        transaction.Commit();
    } catch (const db::Error &error) {
        // The tables may still be open on a template, so they are closed before the error is
        // passed on with its cause.
        for (Copia copia : kOrdine)
            Tabella(copia)->Close();
        throw db::Error(QStringLiteral("Impossibile creare le tabelle di lavoro del documento:\n") +
                        error.Message());
    }
    // Reservations change hands only after the commit: a failure above leaves the earlier ones in
    // place.
    app::RilasciaCopie(this);
    m_numero = n;
    m_chiusa = false;
    for (Copia copia : kOrdine) {
        m_nomi[Indice(copia)] = nomi[Indice(copia)];
        app::PrendiCopia(nomi[Indice(copia)], this);
        // Moves each table from its template to its own copy, still closed; ApriTutte opens it.
        Tabella(copia)->SetTableName(nomi[Indice(copia)]);
    }
}

void TabelleDocumento::ApriTutte()
{
    for (Copia copia : kOrdine)
        Tabella(copia)->Open();
    Mov->SetFiltered(true);
    Det->SetFiltered(true);
}

void TabelleDocumento::ApriDocumento(bool documentoRegistrato)
{
    if (documentoRegistrato) {
        // The lines come from the stored document, not from a recall.
        m_note.clear();
        // The lines are emptied while the table is closed, so opening it cannot show old rows.
        Svuota(NomeCopia(Copia::Mov));
    }
    ApriTutte();
}

void TabelleDocumento::Riavvia()
{
    // The form starts over on the same tables: names and reservations stay, while rows and recalls
    // go.
    m_ordini.clear();
    m_note.clear();
    for (Copia copia : kOrdine) {
        Tabella(copia)->Close();
        Svuota(NomeCopia(copia));
    }
    ApriTutte();
}

int TabelleDocumento::NuovoRigo()
{
    return m_local
        ->SelectValue(QStringLiteral("SELECT COALESCE(MAX(Rigo), 0) + 1 FROM ") +
                      Quoted(NomeCopia(Copia::Mov)))
        .toInt();
}

int TabelleDocumento::RigheTotali()
{
    // Hidden lines are counted too.
    return m_local->SelectValue(QStringLiteral("SELECT COUNT(*) FROM ") + Quoted(NomeCopia(Copia::Mov)))
        .toInt();
}

void TabelleDocumento::NascondiRigo()
{
    if (!Mov->Active() || Mov->IsEmpty()) return;
    // An edit in progress is settled first, so the number and key read below are those of the
    // stored line.
    Mov->CheckBrowseMode();
    const int rigo = Mov->FieldByName(QStringLiteral("Rigo")).AsInteger();
    // The line's key can be negative while its details hold it positive: -40 on the line matches
    // 40 on the detail.
    const int serieMag = std::abs(Mov->FieldByName(QStringLiteral("SerieMag")).AsInteger());
    {
        db::DisabledControls quiet(*Det);
        for (Det->First(); !Det->Eof();) {
            // Details of a reloaded document have Rigo 0 and are found by Seriemag, those entered
            // in the form by Rigo. The test for a positive key matters because a new line has 0,
            // which would otherwise match every detail not yet stored.
            const bool appartiene =
                Det->FieldByName(QStringLiteral("Rigo")).AsInteger() == rigo ||
                (serieMag > 0 && Det->FieldByName(QStringLiteral("Seriemag")).AsInteger() == serieMag);
            if (appartiene) {
                Det->Edit();
                Det->FieldByName(Visualizza()).SetAsBoolean(false);
                Det->Post();
            }
            Det->Next();
        }
        Det->Refresh();
    }
    // The line is hidden last: if hiding a detail fails, the line is still there to try again.
    Mov->Edit();
    Mov->FieldByName(Visualizza()).SetAsBoolean(false);
    Mov->Post();
    Mov->Refresh();
}

void TabelleDocumento::ImpostaRighe(const QString &campo, const QVariant &valore)
{
    // The pending line is settled first, because the UPDATE goes straight to the store. It
    // bypasses the events of Mov and leaves hidden lines alone; the Refresh then shows the new
    // values.
    Mov->CheckBrowseMode();
    m_local->ExecSQL(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Visualizza")
                         .arg(Quoted(NomeCopia(Copia::Mov)), Quoted(campo)),
                     {valore});
    Mov->Refresh();
}

void TabelleDocumento::CompletaRighe(const QString &campo, const QVariant &valore)
{
    Mov->CheckBrowseMode();
    // Fills only the gaps: null, empty and all-space values are replaced, while a numeric 0 counts
    // as filled. `campo` goes into the SQL as a name, so it must be a column of the lines copy.
    m_local->ExecSQL(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Visualizza AND (%2 IS NULL OR TRIM(%2) = '')")
                         .arg(Quoted(NomeCopia(Copia::Mov)), Quoted(campo)),
                     {valore});
    Mov->Refresh();
}

void TabelleDocumento::NascondiDettaglio()
{
    if (!Det->Active() || Det->IsEmpty()) return;
    Det->CheckBrowseMode();
    Det->Edit();
    Det->FieldByName(Visualizza()).SetAsBoolean(false);
    Det->Post();
    Det->Refresh();
}

void TabelleDocumento::Chiudi(bool conservaRighe)
{
    if (m_chiusa) return;
    // Set before the work, so a second call does nothing even when the first one threw;
    // CreaTabelle clears it.
    m_chiusa = true;
    // Whatever fails below, the copies are this form's no longer.
    const auto rilascia = qScopeGuard([this] { app::RilasciaCopie(this); });
    // The raw view may be open on one of the tables about to be dropped.
    LiberaGrezza();
    for (Copia copia : kOrdine) {
        db::Table *table = Tabella(copia);
        // What the user was typing in a line is not lost with the form.
        if (copia == Copia::Mov || copia == Copia::Det) {
            try {
                if (table->Active()) table->CheckBrowseMode();
            } catch (const std::exception &) {
                // BeforePost can refuse a half-typed line, for example one with a price but no
                // code; that line is given up so that the form can still close.
                table->Cancel();
            }
        }
        table->Close();
    }
    // The workstation's other readers of the store (its profile, the lists of the main window)
    // would make every drop fail.
    m_local->FinishReads();
    QStringList rimaste;
    // The side table shares the fate of the lines: written again when they are kept, dropped when
    // they are not.
    if (const QString righe = NomeCopia(Copia::Mov); NumeroRighe(righe) > 0) {
        try {
            if (conservaRighe)
                ConservaRichiami(righe);
            else
                Elimina(NomeRichiami(righe));
        } catch (const db::Error &error) {
            qWarning("Richiami della distinta %s non conservati: %s", qPrintable(righe),
                     qPrintable(error.Message()));
            // Failures are collected instead of thrown, so one table that will not go does not
            // stop the others from being dropped.
            rimaste << NomeRichiami(righe);
        }
    }
    for (Copia copia : kOrdine) {
        const QString nome = NomeCopia(copia);
        // A name is empty when the form closes without ever having had its copies made.
        if (nome.isEmpty()) continue;
        const bool righe = copia == Copia::Mov || copia == Copia::Det;
        // The comparison with the template name makes sure a template is never dropped in place of
        // a copy.
        if ((righe && conservaRighe) || nome.compare(NomeModello(copia), Qt::CaseInsensitive) == 0) continue;
        try {
            Elimina(nome);
        } catch (const db::Error &error) {
            qWarning("Tabella di lavoro %s non eliminata: %s", qPrintable(nome), qPrintable(error.Message()));
            rimaste << nome;
        }
    }
    if (!rimaste.isEmpty())
        throw db::Error(QStringLiteral("Impossibile eliminare le tabelle di lavoro del documento: ") +
                        rimaste.join(QStringLiteral(", ")));
}

bool TabelleDocumento::ApriDistinta(const QString &nomeRighe, const QString &causale)
{
    const QString nomeMov = nomeRighe.trimmed();
    // The document already works on this list: false tells the caller that nothing changed.
    if (nomeMov.compare(NomeCopia(Copia::Mov), Qt::CaseInsensitive) == 0) return false;
    const int m = NumeroRighe(nomeMov);
    const QString nomeDet = QStringLiteral("Det") + QString::number(m);
    // Lines and details must both exist and be free under the same number. This is settled before
    // anything changes, so a refusal leaves the present lines untouched.
    if (m <= 0 || app::CopiaInUso(nomeMov) || app::CopiaInUso(nomeDet) || !m_local->TableExists(nomeMov) ||
        !m_local->TableExists(nomeDet))
        throw db::Error(kDistintaInUso);
    // The new pair is reserved before the old one is given up, so no other form can take it in
    // between.
    app::PrendiCopia(nomeMov, this);
    app::PrendiCopia(nomeDet, this);

    // Edits in progress are discarded, not stored, since the lines they belong to are about to be
    // replaced.
    Mov->Cancel();
    Det->Cancel();
    Mov->Close();
    Det->Close();
    for (Copia copia : {Copia::Int, Copia::Iva, Copia::Scad, Copia::Tot}) {
        const QString avanzo = PrefissoCopia(copia) + QString::number(m);
        // Taking over Mov5 also clears away an Int5, Iva5, Scad5 or Tot5 left by an earlier run,
        // unless a form is using it.
        if (!app::CopiaInUso(avanzo)) Elimina(avanzo);
    }
    // NomeCopia still gives the old name here, so this and the drops below must come before m_nomi
    // changes.
    Elimina(NomeRichiami(NomeCopia(Copia::Mov)));
    for (Copia copia : {Copia::Mov, Copia::Det}) {
        app::RilasciaCopia(NomeCopia(copia), this);
        Elimina(NomeCopia(copia));
    }
    // The lines of the list replace this document's: so do the recalls they came from.
    CaricaRichiami(nomeMov);
    // From here on the lines and details can carry another number than the other four copies, for
    // example Mov5 beside Int7. Names must therefore be taken from NomeCopia, not built from
    // m_numero.
    m_nomi[Indice(Copia::Mov)] = nomeMov;
    m_nomi[Indice(Copia::Det)] = nomeDet;
    Mov->SetTableName(nomeMov);
    Det->SetTableName(nomeDet);
    // A list kept before the lines carried their merged notes lacks the column.
    QSqlQuery colonna = m_local->Run(
        QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE lower(name) = 'bolleunite'"), {nomeMov});
    if (!db::Avanti(colonna))
        m_local->ExecSQL(QStringLiteral("ALTER TABLE ") + Quoted(nomeMov) +
                         QStringLiteral(" ADD COLUMN BolleUnite VARCHAR(200)"));
    // The lines become new lines of this document, keeping the delivery notes and order lines
    // they were recalled from: registering them claims those as the recall would have.
    m_local->ExecSQL(
        QStringLiteral("UPDATE ") + Quoted(nomeMov) +
            QStringLiteral(" SET Id_Mag = ?, SerieMag = 0, SerieWeb = 0, IdWeb = 0 WHERE Visualizza"),
        {causale});
    Mov->Open();
    Mov->SetFiltered(true);
    Det->Open();
    Det->SetFiltered(true);
    return true;
}

void TabelleDocumento::ConservaRichiami(const QString &nomeRighe)
{
    const QString nome = NomeRichiami(nomeRighe);
    // The table is made anew each time, so nothing from an earlier list of this number remains.
    Elimina(nome);
    m_local->ExecSQL(QStringLiteral("CREATE TABLE ") + Quoted(nome) +
                     QStringLiteral(" (Serie INTEGER, Tipo VARCHAR(1), Riferimento INTEGER, Descrizione "
                                    "VARCHAR(200), Righe TEXT, Quantita DOUBLE, Omaggio DOUBLE, Carrello "
                                    "INTEGER)"));
    const QString inserisci =
        QStringLiteral("INSERT INTO ") + Quoted(nome) +
        QStringLiteral(" (Serie, Tipo, Riferimento, Descrizione, Righe, Quantita, Omaggio, "
                       "Carrello) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    // Notes and orders share one table, told apart by Tipo: "N" rows fill the text columns, "O"
    // rows the quantities, and the columns a kind does not use get 0 or an empty text.
    for (auto nota = m_note.cbegin(); nota != m_note.cend(); ++nota)
        m_local->ExecSQL(inserisci, {nota.key(), QStringLiteral("N"), nota->riferimento, nota->descrizione,
                                     nota->righe, 0.0, 0.0, 0});
    for (auto ordine = m_ordini.cbegin(); ordine != m_ordini.cend(); ++ordine)
        m_local->ExecSQL(inserisci, {ordine.key(), QStringLiteral("O"), 0, QString(), QString(),
                                     ordine->quantita, ordine->omaggio, ordine->carrello ? 1 : 0});
}

void TabelleDocumento::CaricaRichiami(const QString &nomeRighe)
{
    // Cleared before the table is looked for: a list without a side table must not inherit the
    // recalls of the lines it replaces.
    m_note.clear();
    m_ordini.clear();
    const QString nome = NomeRichiami(nomeRighe);
    if (!m_local->TableExists(nome)) return;
    QSqlQuery richiami = m_local->Run(
        QStringLiteral(
            "SELECT Serie, Tipo, Riferimento, Descrizione, Righe, Quantita, Omaggio, Carrello FROM ") +
        Quoted(nome));
    while (db::Avanti(richiami)) {
        const int serie = richiami.value(0).toInt();
        // Every type other than "N" is read as an order, so a third kind of row would need its own
        // test here.
        if (richiami.value(1).toString() == QLatin1String("N"))
            m_note.insert(serie, NotaRichiamata{richiami.value(2).toInt(), richiami.value(3).toString(),
                                                richiami.value(4).toString()});
        else
            m_ordini.insert(serie,
                            OrdineRichiamato{richiami.value(5).toDouble(), richiami.value(6).toDouble(),
                                             richiami.value(7).toInt() != 0});
    }
}

void TabelleDocumento::SalvaDistinta()
{
    const QString movCorrente = NomeCopia(Copia::Mov);
    if (movCorrente.compare(QStringLiteral("Mov1"), Qt::CaseInsensitive) == 0) return; // it is the saved list
    if (app::CopiaInUso(QStringLiteral("Mov1")) || app::CopiaInUso(QStringLiteral("Det1")))
        throw db::Error(kErroreCreazioneFile);
    // The copy below reads stored rows, so whatever is being typed is settled first. This stands
    // outside the try block, so a refused line reaches the user with its own message.
    Mov->CheckBrowseMode();
    Det->CheckBrowseMode();
    try {
        db::Transaction transaction(*m_local);
        for (const auto &[copia, nome] :
             {std::pair{Copia::Mov, QStringLiteral("Mov1")}, std::pair{Copia::Det, QStringLiteral("Det1")}}) {
            // The list saved before under number 1 is replaced; in the same transaction, a failure
            // further on keeps it.
            Elimina(nome);
            db::Table *layout = Tabella(copia);
            db::CreateTableLike(*m_local, nome, *layout);
            QStringList colonne;
            // Calculated and lookup fields have no column in the store, so only data fields are
            // listed. The same list serves both sides of the INSERT, which keeps values and
            // columns paired. Hidden rows are copied as well, as the SELECT has no condition.
            for (int i = 0; i < layout->FieldCount(); ++i)
                if (layout->FieldAt(i).Kind() == db::FieldKind::Data)
                    colonne << Quoted(layout->FieldAt(i).FieldName());
            const QString lista = colonne.join(QStringLiteral(", "));
            m_local->ExecSQL(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                                 .arg(Quoted(nome), lista, Quoted(NomeCopia(copia))));
        }
        // Written in the same transaction, so the saved lines and their recalls cannot drift
        // apart.
        ConservaRichiami(QStringLiteral("Mov1"));
        transaction.Commit();
    } catch (const db::Error &error) {
        // The cause goes to the log only; the user sees the general message.
        qWarning("Salvataggio della distinta non riuscito: %s", qPrintable(error.Message()));
        throw db::Error(kErroreCreazioneFile);
    }
}

QStringList TabelleDocumento::DistinteConservate(db::Database &local)
{
    QSqlQuery query = local.Run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    QList<std::pair<int, QString>> found;
    while (db::Avanti(query)) {
        const QString name = query.value(0).toString();
        if (const int n = NumeroRighe(name); n > 0) found.append({n, name});
    }
    // Sorting by number first puts Mov2 before Mov10, which plain text order would not. Lists open
    // in a form are included, and ApriDistinta refuses those.
    std::sort(found.begin(), found.end());
    QStringList names;
    for (const auto &entry : found)
        names << entry.second;
    return names;
}

db::Table *TabelleDocumento::PuntaGrezza(const QString &tabella)
{
    Grezza->Close();
    // This table has no filter, so it shows hidden lines too; an empty name means this document's
    // own lines. The same object is returned each time, so a second call moves a pointer obtained
    // earlier to the new table.
    Grezza->SetTableName(tabella.isEmpty() ? NomeCopia(Copia::Mov) : tabella);
    Grezza->Open();
    return Grezza;
}

void TabelleDocumento::LiberaGrezza()
{
    // An open view would hold on to its table; Chiudi calls this before dropping anything.
    Grezza->Close();
    Grezza->SetTableName(QString());
}

} // namespace documents
