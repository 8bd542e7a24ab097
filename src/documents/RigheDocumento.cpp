/*
 * Keeps the lines of a document consistent while they are typed or scanned. RigheDocumento hooks
 * onto the Mov table: new lines get their defaults, display amounts are calculated as fields
 * change, and saving derives the missing price side and the stored totals before the document is
 * recalculated and committed. The amounts come from CalcolaImporti in both the display and the
 * saving path, so the two agree. InserisciCodice is the entry for a typed or scanned code and
 * leads from the history through article search, repetition check and pricing to the quantity.
 */
#include "documents/RigheDocumento.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "documents/Prezzi.h"
#include "documents/Tabelle.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

namespace documents {

const QString kRigoLiberoNonAmmesso =
    QStringLiteral("Non è possibile digitare il rigo libero in questa posizione.");
const QString kCorrispondenzaNonTrovata = QStringLiteral("Corrispondenza non trovata nella distinta.");
const QString kPesoVariabileSenzaPrezzo =
    QStringLiteral("L'articolo non ha un prezzo iva compresa: impossibile ricavare la quantità dal codice a "
                   "peso variabile. Quantità impostata a zero.");

// Discounts apply one after the other, each on what the previous left, and the value of free goods
// is taken off last, undiscounted. 10.00 x 2 x 5 = 100 with 10% and 5% gives 90, then 85.50. With
// prices before tax at 22% the result is 85.50 and 104.31. With tax-included prices the figure is
// the gross one, and the net is obtained by division: 122 gives 100.
ImportiRiga CalcolaImporti(const PrezziRiga &riga)
{
    const Money p = Money::FromDouble(riga.prezzo);
    const Money v = Money::FromDouble(riga.valoreOmaggio);
    Money a = p * riga.colli * riga.confezione;
    for (double sconto : riga.sconti)
        a -= a * sconto / 100.0;
    a -= v;
    if (riga.ivaCompresa) return {a / ((riga.aliquota + 100) / 100.0), a};
    return {a, a + a * riga.aliquota / 100.0};
}

std::optional<EanVariabile> LeggiEanVariabile(const QString &testo)
{
    // Only a 13-character code starting with 2 and with a valid check digit is read as carrying an
    // amount; anything else stays an ordinary code.
    if (testo.length() != 13 || !testo.startsWith(QLatin1Char('2')) || !TDati::EanCheck(testo))
        return std::nullopt;
    EanVariabile ean;
    // In 212345 6 01250 plus check digit, the five digits 01250 are the amount 12.50. The seventh
    // digit is ignored.
    ean.importo = testo.mid(7, 5).toInt() / 100.0;
    // The article's own code has zeros in place of the seventh digit and the amount, so its check
    // digit must be computed again: 212345000000 plus the new digit.
    const QString base = testo.left(6) + QStringLiteral("000000");
    ean.codice = base + QString::number(TDati::EanDigit(base + QStringLiteral("0")));
    return ean;
}

// --- Code history -------------------------------------------------------------------------------

void StoriaCodici::Aggiungi(const QString &testo)
{
    // Only a repeat of the latest entry is skipped; an older one typed again is stored a second
    // time. The newest is in slot 0 and the oldest falls off the end.
    if (testo == m_voci[0]) return;
    // Moves from the end backwards, so that no entry is overwritten before it has been copied.
    for (int i = Dimensione - 1; i > 0; --i)
        m_voci[size_t(i)] = m_voci[size_t(i - 1)];
    m_voci[0] = testo;
}

QString StoriaCodici::Inizia()
{
    m_indice = 0;
    m_scorri = true;
    return m_voci[0];
}

QString StoriaCodici::Sposta(int passo)
{
    // Adding Dimensione keeps the remainder from going negative: from slot 0, a step of -1 lands
    // on the last slot. Positive steps go towards older codes.
    const int prossimo = (m_indice + passo + Dimensione) % Dimensione;
    // In a history not yet full, a step onto an empty slot is refused and the current code is
    // returned again.
    if (!m_voci[size_t(prossimo)].isEmpty()) m_indice = prossimo;
    return m_voci[size_t(m_indice)];
}

QString StoriaCodici::Precedente()
{
    return Sposta(-1);
}

QString StoriaCodici::Successiva()
{
    return Sposta(1);
}

// --- Lines ----------------------------------------------------------------------------------------

namespace {

db::Field &F(db::Dataset &ds, const char *name)
{
    return ds.FieldByName(QLatin1String(name));
}

} // namespace

// The handlers are added to those already on Mov and capture this, so the object must live as long
// as Mov can still raise these events.
RigheDocumento::RigheDocumento(TabelleDocumento &tabelle, QObject *parent)
    : QObject(parent), m_tabelle(tabelle)
{
    db::Table &mov = *m_tabelle.Mov;
    mov.OnNewRecord.Add([this](db::Dataset &ds) { NuovaRiga(ds); });
    mov.OnCalcFields.Add([this](db::Dataset &ds) { CampiCalcolati(ds); });
    mov.BeforePost.Add([this](db::Dataset &ds) { PrimaDelSalvataggio(ds); });
    mov.AfterPost.Add([this](db::Dataset &) { DopoIlSalvataggio(); });
}

// A code that is null, blank or not a number falls back to the standard one, while a numeric 0 is
// looked up as it is. Without the tax table, or with no match, the rate is 0.
int RigheDocumento::AliquotaDi(const QVariant &codIva)
{
    bool numero = false;
    int codice = codIva.toString().trimmed().toInt(&numero);
    if (!numero) codice = opzioni.aliquotaStandard;
    if (!Dati || !Dati->Iva) return 0;
    TDati::OpenShared(Dati->Iva);
    return Dati->Iva->Lookup(QStringLiteral("COD_IVA"), codice, QStringLiteral("ALI_IVA")).toInt();
}

// The amounts later read the rate from Aliquota and not from Cod_Iva, so both are filled together.
// Colli starts at 1 with Confezione 0: one package, no quantity yet.
void RigheDocumento::NuovaRiga(db::Dataset &ds)
{
    F(ds, "Info").SetAsBoolean(false);
    F(ds, "Magazzino").SetAsInteger(opzioni.magazzinoRiferimento);
    for (const char *name : {"Cod_Imb", "SerieMag", "IdWeb", "Base"})
        F(ds, name).SetAsInteger(0);
    for (const char *name : {"Provv", "Extra", "Cauzione", "Incassi", "Confezione", "ConfezioneOmaggio",
                             "UnitarioIC", "UnitarioIE", "ValoreOmaggioIC", "ValoreOmaggioIE", "Sc1", "Sc2",
                             "Sc3", "Sc4", "UltimoPrezzo", "Qntbase", "Spese"})
        F(ds, name).SetAsFloat(0);
    F(ds, "FlagCauzione").SetAsString(QStringLiteral("N"));
    F(ds, "Escludi").SetAsString(QStringLiteral("N"));
    F(ds, "Id_Mag").SetAsString(opzioni.causale);
    F(ds, "Cod_Iva").SetAsInteger(opzioni.aliquotaStandard);
    F(ds, "Aliquota").SetAsInteger(AliquotaDi(opzioni.aliquotaStandard));
    if (Dati && Dati->Misure && Dati->Misure->Active() && !Dati->Misure->IsEmpty())
        F(ds, "Cod_Mis").SetValue(Dati->Misure->FieldByName(QStringLiteral("COD_MIS")).Value());
    F(ds, "Colli").SetAsInteger(1);
    F(ds, "ColliOmaggio").SetAsInteger(opzioni.soloTotaleQuantita ? 1 : 0);
    // A provisional value: PrimaDelSalvataggio replaces it with the article's stock, or with 0 on
    // a line without an article.
    F(ds, "Giacenza").SetAsFloat(1);
}

// Picks the price and free-goods value of the side asked for by building the field name:
// UnitarioIC or UnitarioIE. Amounts beyond Money's range throw std::overflow_error, which the two
// callers treat differently.
ImportiRiga RigheDocumento::Importi(db::Dataset &ds, bool ivaCompresa) const
{
    const char *suffisso = ivaCompresa ? "IC" : "IE";
    PrezziRiga r;
    r.prezzo = ds.FieldByName(QStringLiteral("Unitario") + QLatin1String(suffisso)).AsFloat();
    r.valoreOmaggio = ds.FieldByName(QStringLiteral("ValoreOmaggio") + QLatin1String(suffisso)).AsFloat();
    r.colli = F(ds, "Colli").AsFloat();
    r.confezione = F(ds, "Confezione").AsFloat();
    r.sconti = {F(ds, "Sc1").AsFloat(), F(ds, "Sc2").AsFloat(), F(ds, "Sc3").AsFloat(),
                F(ds, "Sc4").AsFloat()};
    r.aliquota = F(ds, "Aliquota").AsFloat();
    r.ivaCompresa = ivaCompresa;
    return CalcolaImporti(r);
}

void RigheDocumento::CampiCalcolati(db::Dataset &ds)
{
    if (!opzioni.calcoloAutomatico) return;
    const double prezzo = (opzioni.ivaCompresa ? F(ds, "UnitarioIC") : F(ds, "UnitarioIE")).AsFloat();
    F(ds, "Divisa2").SetAsFloat(Money::FromDouble(prezzo).ToDouble() * opzioni.cambioDocumento);
    const double quantita = F(ds, "Colli").AsFloat() * F(ds, "Confezione").AsFloat() +
                            F(ds, "ColliOmaggio").AsFloat() * F(ds, "ConfezioneOmaggio").AsFloat();
    // Written before the amounts, so that the quantity still appears when they overflow.
    F(ds, "TotaleQuantita").SetAsFloat(quantita);
    ImportiRiga importi;
    try {
        importi = Importi(ds, opzioni.ivaCompresa);
    } catch (const std::overflow_error &) {
        // An amount out of range shows nothing here; saving the line refuses it.
        return;
    }
    const double ie = ArrotondaImporto(importi.ie.ToDouble(), opzioni.decimali);
    const double ic = ArrotondaImporto(importi.ic.ToDouble(), opzioni.decimali);
    F(ds, "TotaleIE").SetAsFloat(ie);
    F(ds, "TotaleIC").SetAsFloat(ic);
    const db::Field *omaggio = ds.FindField(QStringLiteral("Omaggio"));
    // A line marked Omaggio keeps its TotaleIE and TotaleIC but contributes 0 as ImportoIE and
    // ImportoIC. The Omaggio field may be absent from the dataset, hence FindField.
    const bool gratuito = omaggio && omaggio->IsYes();
    F(ds, "ImportoIE").SetAsFloat(gratuito ? 0 : opzioni.arrotonda ? ArrotondaUnita(ie) : ie);
    F(ds, "ImportoIC").SetAsFloat(gratuito ? 0 : opzioni.arrotonda ? ArrotondaUnita(ic) : ic);
    const double importo = (opzioni.ivaCompresa ? F(ds, "ImportoIC") : F(ds, "ImportoIE")).AsFloat();
    // Price per piece actually obtained, free pieces included: 100.00 for 2 x 5 plus 1 x 2 free is
    // 100 / 12, about 8.33. It reads the Importo fields set just above, so it has to follow them;
    // a zero quantity gives 0 instead of a division.
    F(ds, "Finito").SetAsFloat(quantita == 0 ? 0 : importo / quantita);
    const int articolo = F(ds, "CodiceArticolo").AsInteger();
    F(ds, "Ufficiale")
        .SetAsFloat(opzioni.acquistoDaGruppo && articolo > 0 && Ufficiale ? Ufficiale(articolo, opzioni.data)
                                                                          : 0);
}

// The side chosen by ivaCompresa is the one that was typed; the other is always derived from it,
// overwriting what it held. At 22%, 12.20 with tax gives 10.00 without, and 10.00 without gives
// 12.20.
void RigheDocumento::PrimaDelSalvataggio(db::Dataset &ds)
{
    const double aliquota = F(ds, "Aliquota").AsFloat();
    const double fattore = (aliquota + 100) / 100;
    if (opzioni.ivaCompresa) {
        F(ds, "UnitarioIE").SetAsFloat(F(ds, "UnitarioIC").AsFloat() / fattore);
        F(ds, "ValoreOmaggioIE").SetAsFloat(F(ds, "ValoreOmaggioIC").AsFloat() / fattore);
    } else {
        const double ie = F(ds, "UnitarioIE").AsFloat();
        const double omaggioIE = F(ds, "ValoreOmaggioIE").AsFloat();
        F(ds, "UnitarioIC").SetAsFloat(ie + ie * aliquota / 100);
        F(ds, "ValoreOmaggioIC").SetAsFloat(omaggioIE + omaggioIE * aliquota / 100);
    }
    // Out of Money's range: std::overflow_error stops the post with its Italian message.
    const ImportiRiga importi = Importi(ds, opzioni.ivaCompresa);
    const double ic = importi.ic.ToDouble();
    const double ie = importi.ie.ToDouble();
    // The same amounts are stored twice: the F fields rounded to the document's decimals, the A
    // fields through ArrotondaUnita.
    F(ds, "TotaleFIC").SetAsFloat(ArrotondaImporto(ic, opzioni.decimali));
    F(ds, "TotaleAIC").SetAsFloat(ArrotondaUnita(ic));
    F(ds, "TotaleFIE").SetAsFloat(ArrotondaImporto(ie, opzioni.decimali));
    F(ds, "TotaleAIE").SetAsFloat(ArrotondaUnita(ie));
    const int articolo = F(ds, "CodiceArticolo").AsInteger();
    F(ds, "Giacenza").SetAsFloat(articolo > 0 && Dati ? Dati->Giacenza(articolo) : 0);
}

void RigheDocumento::DopoIlSalvataggio()
{
    // With calcoloAutomatico off, a save neither recalculates the document nor commits; code that
    // switches it off has to see to both.
    if (!opzioni.calcoloAutomatico) return;
    // The totals are recalculated before the commits, so that changes CalcDoc makes to these
    // tables are included.
    if (CalcDoc) CalcDoc();
    TDati::DbCommit(m_tabelle.Mov);
    TDati::DbCommit(m_tabelle.Det);
}

// Turns the current line into a free-text one and leaves it in edit for typing. A line that
// already holds an article is refused and left unchanged; an empty document gets its first line
// here.
bool RigheDocumento::RigaLibera(QString *errore)
{
    db::Table &mov = *m_tabelle.Mov;
    if (mov.State() == db::DataSetState::Browse && mov.IsEmpty()) mov.Append();
    if (F(mov, "CodiceArticolo").AsInteger() >= 1) {
        if (errore) *errore = kRigoLiberoNonAmmesso;
        return false;
    }
    if (mov.State() == db::DataSetState::Browse) mov.Edit();
    F(mov, "CodiceArticolo").SetAsInteger(0);
    // The "?" stands in for a description while the line is posted; straight afterwards the line
    // is reopened and the mark cleared. A text the user had already typed is kept.
    if (F(mov, "Descrizione").AsString().trimmed().isEmpty())
        F(mov, "Descrizione").SetAsString(QStringLiteral("?"));
    mov.Post();
    mov.Edit();
    if (F(mov, "Descrizione").AsString() == QLatin1String("?")) F(mov, "Descrizione").SetAsString(QString());
    return true;
}

int RigheDocumento::RigaArticolo(int codiceArticolo)
{
    db::Table &mov = *m_tabelle.Mov;
    // The line being typed is not among the stored ones and stays as it is.
    const QString copia = m_tabelle.NomeCopia(Copia::Mov);
    // A scan into a long document looks the article up by index, not by reading every line.
    if (m_indicizzata != copia) {
        mov.GetDatabase()->ExecSQL(
            QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_Articolo\" ON \"%1\" (CodiceArticolo, Rigo)")
                .arg(copia));
        m_indicizzata = copia;
    }
    // With no visible line for the article, MIN gives null and toInt() turns it into 0, which
    // callers read as "not found". With several, the lowest Rigo wins.
    return mov.GetDatabase()
        ->SelectValue(
            QStringLiteral("SELECT MIN(Rigo) FROM \"%1\" WHERE CodiceArticolo = ? AND Visualizza").arg(copia),
            {codiceArticolo})
        .toInt();
}

bool RigheDocumento::VaiARigo(int rigo)
{
    return rigo > 0 && m_tabelle.Mov->Locate(QStringLiteral("Rigo"), rigo);
}

QString RigheDocumento::QuantitaDaImporto(double importo)
{
    db::Table &mov = *m_tabelle.Mov;
    if (mov.State() == db::DataSetState::Browse) mov.Edit();
    const double prezzo = F(mov, "UnitarioIC").AsFloat();
    F(mov, "Colli").SetAsInteger(1);
    F(mov, "Confezione").SetAsFloat(prezzo == 0 ? 0 : RoundHalfEven(importo / prezzo, 4));
    mov.Post();
    return prezzo == 0 ? kPesoVariabileSenzaPrezzo : QString();
}

EsitoCodice RigheDocumento::InserisciCodice(const QString &testo, Prezzi &prezzi,
                                            const RicercaArticolo &ricerca, bool cercaRipetizione,
                                            bool emulazioneModello)
{
    storia.Aggiungi(testo);
    db::Table &mov = *m_tabelle.Mov;
    QString cercato = testo;
    const std::optional<EanVariabile> ean = LeggiEanVariabile(testo);
    bool pesoVariabile = false;
    if (ean && Dati) {
        // The amount is used only if the rebuilt code is registered as an EAN; otherwise the full
        // text is searched like any other code.
        const QVariant trovato = Dati->Database2->SelectValue(
            QStringLiteral("select first 1 cod_alt from listfor where id_for=? and tipocodice='EAN'"),
            {ean->codice});
        if (!trovato.isNull()) {
            cercato = ean->codice;
            pesoVariabile = true;
        }
    }
    const SceltaArticolo scelta = ricerca(cercato);
    EsitoCodice esito;
    esito.codArt = scelta.codArt;
    esito.emulazione = emulazioneModello && !scelta.mostrata;
    // An article already in the document sends the cursor to its line and drops the one being
    // typed. Pricing and the quantity from the code are skipped: the caller learns of it through
    // ripetuto and rigo.
    if (scelta.codArt != 0 && cercaRipetizione) {
        if (const int rigo = RigaArticolo(scelta.codArt)) {
            if (mov.State() != db::DataSetState::Browse) mov.Cancel();
            VaiARigo(rigo);
            esito.rigo = rigo;
            esito.ripetuto = true;
            return esito;
        }
    }
    if (scelta.codArt == 0) {
        // Nothing chosen: the typed text is dropped. A line being changed goes back to what it
        // held; a new line stays, for the code typed next, so that the next code can never land
        // in the line above it. Left empty, it is never stored.
        if (mov.State() == db::DataSetState::Edit) mov.Cancel();
        return esito;
    }
    // In a document with lines, the chosen article goes into the current line; a line already open
    // for typing is used as it stands.
    if (mov.State() == db::DataSetState::Browse) {
        if (mov.IsEmpty())
            mov.Append();
        else
            mov.Edit();
    }
    // Read before the pricing step, which can move the cursor, so that the line can be found
    // again.
    esito.rigo = F(mov, "Rigo").AsInteger();
    prezzi.LavorazioneArticolo(scelta.codArt, scelta.codAlt, esito.emulazione);
    if (pesoVariabile) {
        // A kit leaves the cursor on its closing line: back to the line just filled.
        VaiARigo(esito.rigo);
        // Has to follow LavorazioneArticolo: the division needs the price of the article just
        // chosen, not the one the line held before.
        esito.avviso = QuantitaDaImporto(ean->importo);
    }
    return esito;
}

} // namespace documents
