/*
 * Holds the rules of the article record: price arithmetic, checks on codes and quantities, and the
 * three linked tables of articles, code rows and sale rows. The constructor declares fields and
 * hooks, and Apri then opens the tables. From there, posting a price row derives the other side of
 * its VAT pair, and row calculation turns prices into net costs and markups, using costs that
 * CalcolaCosti keeps in members for the current article. Edits gather in a transaction on the main
 * connection; confirming, cancelling and reloading close it and begin another, while Esci only
 * closes it.
 */
#include "masterdata/ArticoliRegole.h"

#include "app/Dati.h"
#include "app/NumeroListino.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

#include <cmath>

namespace masterdata {

const QString kDescrizioneMancante = QStringLiteral("La descrizione non è stata indicata.");
const QString kRepartoMancante = QStringLiteral("Il reparto non è stato indicato.");
const QString kFornitoreMancante =
    QStringLiteral("Non è stato specificato nessun Fornitore per questo articolo");
// Shared by the deletion of an article and that of a single code row, both refused once stock
// movements refer to them.
const QString kMovimentiCollegati =
    QStringLiteral("Impossibile cancellare questo codice. Esistono movimenti collegati.");
const QString kCheckDigitErrato = QStringLiteral("Check Digit non corretto.");
const QString kEanEsistente = QStringLiteral("Codice Ean esistente!");
const QString kConfezioneNonPositiva = QStringLiteral("La confezione deve essere maggiore di zero.");
const QString kConfezioneEccessiva = QStringLiteral("La confezione non può superare 1.000.000.");
const QString kScortaNegativa = QStringLiteral("La scorta minima non può essere negativa.");

void ControllaConfezione(const QVariant &valore)
{
    // An unset package passes; CalcolaArticolo copes with it by counting single pieces.
    if (valore.isNull()) return;
    // Quantities are divided by the package, and no goods come in a million pieces to the box.
    const double confezione = valore.toDouble();
    // Written as a negated comparison so that a NaN, which fails every comparison, is refused
    // together with zero and negative values. The upper limit itself is accepted: 1000000 passes
    // and 1000001 does not.
    if (!(confezione > 0)) throw db::Error(kConfezioneNonPositiva);
    if (confezione > 1000000) throw db::Error(kConfezioneEccessiva);
}

// Zero and null are both allowed; only a value below zero is refused.
void ControllaScorta(const QVariant &valore)
{
    if (!valore.isNull() && valore.toDouble() < 0) throw db::Error(kScortaNegativa);
}

namespace {

const QString kTipoEan = QStringLiteral("EAN");

// Midnight of the current day, so the change stamps written with it carry a date without a time of
// day.
QDateTime Oggi()
{
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

// Reads false while the settings dataset is absent or closed. For the two VAT flags that means
// prices are then taken as entered without VAT.
bool LeggeSi(const char *colonna)
{
    return Dati->Preferiti != nullptr && Dati->Preferiti->Active() &&
           Dati->Preferiti->FieldByName(QLatin1String(colonna)).AsBoolean();
}

double Valore(const db::Dataset &ds, const char *campo)
{
    return ds.FieldByName(QLatin1String(campo)).AsFloat();
}

bool InModifica(const db::Dataset &ds)
{
    return ds.State() == db::DataSetState::Edit || ds.State() == db::DataSetState::Insert;
}

} // namespace

// --- Codes and prices ---------------------------------------------------------------------------

QString CreaCodice(const QString &prefisso, int cifre, int contatore)
{
    const QString numero = QString::number(contatore);
    // Padding fills the number up to the requested digits and is kept between 0 and 9 zeros. With
    // prefix A, 5 digits and counter 42 the code is A00042; with 3 digits and counter 12345
    // nothing is padded or cut, giving A12345.
    const int zeri = std::clamp(cifre - int(numero.size()), 0, 9);
    return prefisso + QString(zeri, QLatin1Char('0')) + numero;
}

// Returns the code as it is to be stored, or throws. A trailing question mark asks for the check
// digit, and a six-character code starting with 2 is extended to thirteen characters; other codes
// are only trimmed and checked.
QString CompletaEan(const QString &codice)
{
    QString ean = codice.trimmed();
    const int n = int(ean.size());
    if (n > 0 && ean.at(n - 1) == QLatin1Char('?')) {
        const QString corpo = ean.left(n - 1);
        // The zero stands in the place of the check digit while it is computed, so that the body's
        // digits keep their positions.
        ean = corpo + QString::number(TDati::EanDigit(corpo + QLatin1Char('0')));
    }
    // 212345 becomes 212345, six zeros and the check digit. The digit is computed over the six
    // characters plus seven zeros, the last of them holding the digit's own place.
    if (ean.startsWith(QLatin1Char('2')) && ean.size() == 6)
        ean = ean + QStringLiteral("000000") +
              QString::number(TDati::EanDigit(ean + QStringLiteral("0000000")));
    // Checked after both completions, so typed and completed codes pass through the same test.
    if (!TDati::EanCheck(ean)) throw db::Error(kCheckDigitErrato);
    return ean;
}

// Works without VAT throughout and adds it back at the end only when purchases are kept with VAT.
// Example without VAT: price 100, discounts 10 and 5, money discount 2, lot 10 with 2 free,
// expenses 3%. That runs 100, 90, 85.5, 83.5, then 83.5 * 10 / 12 = 69.58, and 71.67 with
// expenses. The discounts apply one after the other, so 10 and 5 take off 14.5%, not 15.
double CostoNetto(const CondizioniAcquisto &riga, bool acqConIva, double aliquota)
{
    const double k = (aliquota + 100) / 100;
    double p = acqConIva ? riga.prezzoIC / k : riga.prezzoIE;
    const double v = acqConIva ? riga.scontoSoldiIC / k : riga.scontoSoldiIE;
    p -= p * riga.sconto1 / 100;
    p -= p * riga.sconto2 / 100;
    p -= v;
    const double q = riga.lottoMin + riga.qntOmaggio;
    // Spreads the price of the paid pieces over the paid and free ones. The test keeps a row with
    // neither from dividing by zero.
    if (q > 0) p = p * riga.lottoMin / q;
    p += p * riga.spese / 100;
    if (acqConIva) p += p * aliquota / 100;
    return p;
}

// The result is without VAT whichever way prices are kept, unlike CostoNetto, so markups compare
// it with costs directly and CalcolaVendita adds the VAT for display.
double PrezzoNetto(const CondizioniVendita &riga, bool vendConIva, double aliquota)
{
    const double k = (aliquota + 100) / 100;
    double l = vendConIva ? riga.prezzoIC / k : riga.prezzoIE;
    const double m = vendConIva ? riga.valoreIC / k : riga.valoreIE;
    l -= l * riga.sconto1 / 100;
    l -= l * riga.sconto2 / 100;
    // Of nxm pieces qntOmaggio are free, and the money value comes off the whole group. At 10
    // each, three for two with a value of 2 gives (10 * 2 - 2) / 3 = 6 per piece. An nxm of zero
    // skips the step and the division with it.
    if (riga.nxm > 0) l = (l * (riga.nxm - riga.qntOmaggio) - m) / riga.nxm;
    return l;
}

// The percentage is taken on the cost, not on the price: net 15 over cost 10 is 50. A cost that is
// not positive has no markup, and the empty result lets the caller leave the field unset instead
// of showing a figure.
std::optional<double> Margine(double netto, double costo)
{
    if (!(costo > 0)) return std::nullopt;
    return (netto - costo) / costo * 100;
}

// Halves round away from zero; 1.23456 becomes 1.2346.
double QuattroDecimali(double valore)
{
    return std::round(valore * 10000) / 10000;
}

// The inverse of Margine, apart from the rounding: cost 10 with 50 percent gives 15.
double PrezzoDaRicarico(double costo, double percentuale)
{
    return QuattroDecimali(costo * (percentuale + 100) / 100);
}

// --- The article record ---------------------------------------------------------------------------

ArchivioArticoli *ArchivioAperto = nullptr;

// Prepares tables and procedures without opening the three tables; Apri must follow before their
// rows can be used. The support description procedure runs on Database4, unlike the others, which
// is why DescrizioneSupporto checks that connection first.
ArchivioArticoli::ArchivioArticoli(QObject *parent) : QObject(parent)
{
    ArchivioAperto = this;
    Table1 = new db::Table(Dati->Database2, QStringLiteral("ARTICOLI"), this);
    Table2 = new db::Table(Dati->Database2, QStringLiteral("LISTFOR"), this);
    Table3 = new db::Table(Dati->Database2, QStringLiteral("LISTCLI"), this);
    m_acquisti = new db::StoredProc(Dati->Database2, QStringLiteral("ACQUISTI"), this);
    // The first list holds the inputs and the second the results; CalcolaCosti reads LIFO, ULT and
    // QUA from them.
    m_acquisti->DeclareParams({QStringLiteral("ART"), QStringLiteral("GIA"), QStringLiteral("FIN")},
                              {QStringLiteral("LIFO"), QStringLiteral("ULT"), QStringLiteral("GIO"),
                               QStringLiteral("FORN"), QStringLiteral("PEZ"), QStringLiteral("QUA")});
    m_prezzoGruppo = new db::StoredProc(Dati->Database2, QStringLiteral("PREZZOGRUPPO"), this);
    m_prezzoGruppo->DeclareParams({QStringLiteral("ART")}, {QStringLiteral("COSTO")});
    m_descrizioneSupporto = new db::StoredProc(Dati->Database4, QStringLiteral("DESCRIZIONESUPPORTO"), this);
    m_descrizioneSupporto->DeclareParams({QStringLiteral("ART"), QStringLiteral("FORN")},
                                         {QStringLiteral("DES")});
    Dichiara();
}

ArchivioArticoli::~ArchivioArticoli()
{
    // Cleared only while it still points here: when a second archive has been created since,
    // destroying the first must not unregister the second.
    if (ArchivioAperto == this) ArchivioAperto = nullptr;
}

// This lock covers the article row alone. Code rows and sale rows have their own in
// ListiniBloccati, so either part can be closed to editing while the other stays open.
bool ArchivioArticoli::ArticoloBloccato() const
{
    return app::CurrentSession().flags.bloccoAnagraficaArticoli;
}

bool ArchivioArticoli::ListiniBloccati() const
{
    return app::CurrentSession().flags.bloccoListiniArticoli;
}

void ArchivioArticoli::Dichiara()
{
    using db::FieldType;
    // The lookup fields declared below and the VAT lookups read these shared datasets, so they are
    // opened first.
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(Dati->Reparti), static_cast<db::Dataset *>(Dati->Iva),
          static_cast<db::Dataset *>(Dati->Imballi), static_cast<db::Dataset *>(Dati->Misure),
          static_cast<db::Dataset *>(Dati->Fornitori), static_cast<db::Dataset *>(Dati->Calendario)})
        TDati::OpenShared(shared);

    // Articles.
    Table1->SetIndexFieldNames(QStringLiteral("DESCRIZ"));
    Table1->AddField(QStringLiteral("ID_ART")).SetDisplayLabel(QStringLiteral("Codice Interno"));
    Table1->AddField(QStringLiteral("DESCRIZ")).SetDisplayLabel(QStringLiteral("Descrizione Prodotto"));
    Table1->AddField(QStringLiteral("FORMATO")).SetDisplayLabel(QStringLiteral("Formato"));
    Table1->AddField(QStringLiteral("CONFEZIONE")).SetDisplayLabel(QStringLiteral("Confezione"));
    Table1->AddField(QStringLiteral("POSIZIONE")).SetDisplayLabel(QStringLiteral("Posizione"));
    Table1->AddField(QStringLiteral("SCORTAMIN")).SetDisplayLabel(QStringLiteral("Scorta Min."));
    Table1->FieldByName(QStringLiteral("CONFEZIONE")).OnValidate = [](db::Field &, const QVariant &valore) {
        ControllaConfezione(valore);
    };
    Table1->FieldByName(QStringLiteral("SCORTAMIN")).OnValidate = [](db::Field &, const QVariant &valore) {
        ControllaScorta(valore);
    };
    Table1->AddField(QStringLiteral("ULT_VAR")).SetDisplayLabel(QStringLiteral("Ultima Mod."));
    Table1->AddCalcField(QStringLiteral("ALI"), FieldType::Integer);
    Table1->AddCalcField(QStringLiteral("IVA"), FieldType::String, 30).SetDisplayLabel(QStringLiteral("Iva"));
    Table1
        ->AddLookupField(QStringLiteral("IMBALLO"), FieldType::String, 10, Dati->Imballi,
                         QStringLiteral("COD_IMB"), QStringLiteral("COD_IMB"), QStringLiteral("ID_IMB"))
        .SetDisplayLabel(QStringLiteral("Imballo"));
    Table1
        ->AddLookupField(QStringLiteral("UNITA"), FieldType::String, 10, Dati->Misure,
                         QStringLiteral("COD_MIS"), QStringLiteral("COD_MIS"), QStringLiteral("ID_MIS"))
        .SetDisplayLabel(QStringLiteral("U.M."));
    Table1->AddCalcField(QStringLiteral("GIACENZA"), FieldType::Float)
        .SetDisplayLabel(QStringLiteral("Giacenza"));
    Table1->AddCalcField(QStringLiteral("CONFEZIONI"), FieldType::Float);
    Table1->AddCalcField(QStringLiteral("CASSETTA"), FieldType::Float);
    Table1->OnCalcFields = [this](db::Dataset &ds) { CalcolaArticolo(ds); };
    Table1->OnNewRecord = [this](db::Dataset &ds) { ArticoloNuovo(ds); };
    // Abort stops the operation without a message of its own. The same hook serves editing, so
    // code that calls Edit on the article has to test ArticoloBloccato first or expect the
    // exception.
    Table1->BeforeInsert = [this](db::Dataset &) {
        if (ArticoloBloccato()) throw db::Abort();
    };
    Table1->BeforeEdit = Table1->BeforeInsert.Own();
    Table1->BeforePost = [](db::Dataset &ds) {
        // Runs at every post of an article, changed or not. Conferma relies on this to renew the
        // date even when only a price or a code was edited.
        ds.FieldByName(QStringLiteral("ULT_VAR")).SetAsDateTime(Oggi());
        ds.FieldByName(QStringLiteral("ULT_TX")).Clear();
    };
    Table1->BeforeDelete = [this](db::Dataset &ds) { ArticoloCancella(ds); };
    // Commits the deletion at once, closing the transaction that ArticoloCancella began, and opens
    // the next. The detail tables are then read again because another article has become current.
    Table1->AfterDelete = [this](db::Dataset &) {
        EditingSession sessione(*Dati->Database2);
        sessione.Conferma();
        sessione.Begin();
        Table2->Refresh();
        Table3->Refresh();
    };
    // Calculating costs runs two stored procedures and may reread the sale rows, so it is skipped
    // while controls are disabled, as in the posting block of Conferma.
    Table1->AfterScroll = [this](db::Dataset &ds) {
        if (!ds.ControlsDisabled()) CalcolaCosti();
    };

    // Code rows.
    Table2->SetIndexFieldNames(QStringLiteral("COD_ART;ID_FOR;COD_ALT"));
    Table2->SetMasterFields(Table1, QStringLiteral("COD_ART"));
    Table2->AddField(QStringLiteral("ID_FOR")).SetDisplayLabel(QStringLiteral("Codice"));
    Table2->AddField(QStringLiteral("TIPOCODICE")).SetDisplayLabel(QStringLiteral("Tipo"));
    Table2->AddField(QStringLiteral("ULTVAR")).SetDisplayLabel(QStringLiteral("Ult.Modifica"));
    // The database keeps an EAN code unique in this column, out of the code: a code another
    // workstation stored first is refused naming the field the clerk typed it in.
    Table2->AddField(QStringLiteral("EANUNIVOCO")).SetDisplayLabel(QStringLiteral("Codice"));
    // The same for a PLU code, and for a supplier's own code, unique with its supplier.
    Table2->AddField(QStringLiteral("PLUUNIVOCO")).SetDisplayLabel(QStringLiteral("Codice"));
    Table2->AddField(QStringLiteral("IDFORUNIVOCO")).SetDisplayLabel(QStringLiteral("Codice"));
    Table2->AddField(QStringLiteral("CODFORUNIVOCO")).SetDisplayLabel(QStringLiteral("Fornitore"));
    Table2
        ->AddLookupField(QStringLiteral("FORNITORE"), FieldType::String, 30, Dati->Fornitori,
                         QStringLiteral("COD_FOR"), QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"))
        .SetDisplayLabel(QStringLiteral("Fornitore"));
    Table2->AddLookupField(QStringLiteral("ID_CLI"), FieldType::String, 10, Dati->Fornitori,
                           QStringLiteral("COD_FOR"), QStringLiteral("COD_CLI"), QStringLiteral("ID_CLI"));
    Table2->AddCalcField(QStringLiteral("FINITO"), FieldType::Float)
        .SetDisplayLabel(QStringLiteral("Finito"));
    Table2->AddCalcField(QStringLiteral("STATO"), FieldType::String, 10);
    Table2->AddCalcField(QStringLiteral("SCANNER"), FieldType::String, 3);
    Table2->OnCalcFields = [this](db::Dataset &ds) { CalcolaCodice(ds); };
    Table2->OnNewRecord = [this](db::Dataset &ds) { CodiceNuovo(ds); };
    Table2->BeforeInsert = [this](db::Dataset &) {
        if (ListiniBloccati()) throw db::Abort();
    };
    Table2->BeforeEdit = Table2->BeforeInsert.Own();
    Table2->BeforePost = [this](db::Dataset &ds) { CodicePrima(ds); };
    Table2->BeforeDelete = [this](db::Dataset &ds) { CodiceCancella(ds); };
    Table2->AfterDelete = [this](db::Dataset &) { Table3->Refresh(); };
    // The two validators complement each other: each takes its own incoming value from the
    // argument and the other half from the row. The EAN check therefore runs whether the code or
    // the kind is filled in last.
    Table2->FieldByName(QStringLiteral("ID_FOR")).OnValidate = [this](db::Field &campo,
                                                                      const QVariant &valore) {
        ControllaEan(valore.toString(), campo.DataSet()->FieldByName(QStringLiteral("TIPOCODICE")).AsString(),
                     campo);
    };
    Table2->FieldByName(QStringLiteral("TIPOCODICE")).OnValidate = [this](db::Field &campo,
                                                                          const QVariant &valore) {
        ControllaEan(campo.DataSet()->FieldByName(QStringLiteral("ID_FOR")).AsString(), valore.toString(),
                     campo);
    };
    // The completed code is stored once the value passed; storing it validates it again, which
    // the completed code passes without a change.
    const auto completa = [this](db::Field &campo) {
        db::Dataset &ds = *campo.DataSet();
        // Codes of other kinds are stored as typed. The member must not be read for them, since it
        // still holds the last EAN that passed.
        if (ds.FieldByName(QStringLiteral("TIPOCODICE")).AsString() != kTipoEan) return;
        const QString completato = m_eanCompletato;
        // Writing the field fires this handler again. The comparison ends the recursion: on the
        // second pass the stored code already equals the completed one.
        if (ds.FieldByName(QStringLiteral("ID_FOR")).AsString() != completato)
            ds.FieldByName(QStringLiteral("ID_FOR")).SetAsString(completato);
        if (ds.FieldByName(QStringLiteral("PERIFERICA")).AsString() != QStringLiteral("POS"))
            ds.FieldByName(QStringLiteral("PERIFERICA")).SetAsString(QStringLiteral("POS"));
    };
    Table2->FieldByName(QStringLiteral("ID_FOR")).OnChange = completa;
    Table2->FieldByName(QStringLiteral("TIPOCODICE")).OnChange = completa;

    // Sale rows: every row of the article, whichever code row is current. They follow the
    // article itself, so that the prices of an article with no code row yet are shown too.
    Table3->SetIndexFieldNames(QStringLiteral("COD_ART;LISTINO;ID_FOR;COD_PER"));
    Table3->SetMasterSource(Table1, QStringLiteral("COD_ART"), QStringLiteral("COD_ART"));
    Table3->AddField(QStringLiteral("ULTVAR")).SetDisplayLabel(QStringLiteral("Data Var."));
    // A sale row may open the company's next list.
    app::RegolaListino(Table3->AddField(QStringLiteral("LISTINO")), app::kListinoNuovo);
    Table3
        ->AddLookupField(QStringLiteral("OFFERTA"), FieldType::String, 30, Dati->Calendario,
                         QStringLiteral("COD_PER"), QStringLiteral("COD_PER"), QStringLiteral("PROMOZIONE"))
        .SetDisplayLabel(QStringLiteral("Offerta"));
    Table3->AddLookupField(QStringLiteral("INIZIOOFF"), FieldType::DateTime, 0, Dati->Calendario,
                           QStringLiteral("COD_PER"), QStringLiteral("COD_PER"), QStringLiteral("INIZIO"));
    Table3->AddLookupField(QStringLiteral("FINEOFF"), FieldType::DateTime, 0, Dati->Calendario,
                           QStringLiteral("COD_PER"), QStringLiteral("COD_PER"), QStringLiteral("FINE"));
    // PULTIMO and PLIFO show costs, while ULTIMO, LIFO and GRUPPO are markup percentages over the
    // last, stock and group cost. FINITO is the final price.
    for (const char *campo : {"FINITO", "PULTIMO", "PLIFO", "ULTIMO", "LIFO", "GRUPPO"})
        Table3->AddCalcField(QLatin1String(campo), FieldType::Float);
    Table3->FieldByName(QStringLiteral("ULTIMO")).SetDisplayLabel(QStringLiteral("% Ultimo"));
    Table3->FieldByName(QStringLiteral("LIFO")).SetDisplayLabel(QStringLiteral("% Scorte"));
    Table3->FieldByName(QStringLiteral("GRUPPO")).SetDisplayLabel(QStringLiteral("% Gruppo"));
    Table3->OnCalcFields = [this](db::Dataset &ds) { CalcolaVendita(ds); };
    Table3->OnNewRecord = [this](db::Dataset &ds) { VenditaNuova(ds); };
    // Sale rows obey the same lock as code rows, for deletion too.
    Table3->BeforeInsert = Table2->BeforeInsert.Own();
    Table3->BeforeEdit = Table2->BeforeInsert.Own();
    Table3->BeforeDelete = Table2->BeforeInsert.Own();
    Table3->BeforePost = [this](db::Dataset &ds) { VenditaPrima(ds); };
    // Posting the article renews its change date, so removing a price counts as a change to the
    // article. With the article locked this is skipped, because Edit would abort after the row is
    // already gone.
    Table3->AfterDelete = [this](db::Dataset &) {
        if (ArticoloBloccato() || Table1->IsEmpty()) return;
        if (!InModifica(*Table1)) Table1->Edit();
        Table1->Post();
    };
}

void ArchivioArticoli::Apri()
{
    // The article table opens first because the other two follow its current row. Costs come last:
    // they need the current article and the currency of its sale row.
    Table1->Open();
    Table2->Open();
    Table3->Open();
    EditingSession(*Dati->Database2).Begin();
    CalcolaCosti();
}

// Goes from the department of the current article to its VAT code and then to the rate. A missing
// link gives 0, which makes the factor k equal to 1, so both sides of a price pair come out the
// same. Unlike AliquotaArticolo it neither rounds nor falls back to a standard code.
double ArchivioArticoli::Aliquota() const
{
    if (!Table1->Active()) return 0;
    const QVariant reparto = Table1->FieldByName(QStringLiteral("COD_REP")).Value();
    if (reparto.isNull()) return 0;
    const QVariant iva = Dati->Reparti->Lookup(QStringLiteral("COD_REP"), reparto, QStringLiteral("COD_IVA"));
    if (iva.isNull()) return 0;
    return Dati->Iva->Lookup(QStringLiteral("COD_IVA"), iva, QStringLiteral("ALI_IVA")).toDouble();
}

// --- New rows -------------------------------------------------------------------------------------

void ArchivioArticoli::ArticoloNuovo(db::Dataset &ds)
{
    // The number serves twice, as the row's key and as the counter in the generated internal code,
    // so it has to be drawn first.
    const int codArt = Dati->Puntatore(QStringLiteral("articoli"), QStringLiteral("W"));
    ds.FieldByName(QStringLiteral("COD_ART")).SetAsInteger(codArt);
    if (app::SettingYes(QStringLiteral("CREACODICE"))) {
        const QString codice = CreaCodice(app::Setting(QStringLiteral("PREFISSOCODICE")),
                                          app::SettingInteger(QStringLiteral("CIFRECODICE")), codArt);
        db::Field &idArt = ds.FieldByName(QStringLiteral("ID_ART"));
        // A code the column cannot hold is refused whole: a cut code could be another article's.
        if (idArt.Size() > 0 && codice.size() > idArt.Size())
            throw db::Error(QStringLiteral("Codice Interno: il codice %1 supera i %2 caratteri consentiti.")
                                .arg(codice)
                                .arg(idArt.Size()));
        idArt.SetAsString(codice);
    }
    for (const char *campo : {"ELABORA", "DETTAGLI", "FLAGCAUZIONE", "INTERNET"})
        ds.FieldByName(QLatin1String(campo)).SetAsString(QStringLiteral("N"));
    ds.FieldByName(QStringLiteral("DISTINTA")).SetAsString(QStringLiteral("No"));
    ds.FieldByName(QStringLiteral("CONFEZIONE")).SetAsFloat(1);
    ds.FieldByName(QStringLiteral("CAUZIONE")).SetAsFloat(0);
    ds.FieldByName(QStringLiteral("SCORTAMIN")).SetAsFloat(1);
    ds.FieldByName(QStringLiteral("FORMATO")).SetAsInteger(1);
    ds.FieldByName(QStringLiteral("ID_SUB")).SetAsString(QString());
    // Proposes the unit on which the shared dataset currently stands; with no units the field
    // stays null. The packaging below works the same way.
    if (Dati->Misure->Active() && !Dati->Misure->IsEmpty())
        ds.FieldByName(QStringLiteral("COD_MIS"))
            .SetValue(Dati->Misure->FieldByName(QStringLiteral("COD_MIS")).Value());
    if (Dati->Imballi->Active() && !Dati->Imballi->IsEmpty())
        ds.FieldByName(QStringLiteral("COD_IMB"))
            .SetValue(Dati->Imballi->FieldByName(QStringLiteral("COD_IMB")).Value());
}

void ArchivioArticoli::CodiceNuovo(db::Dataset &ds)
{
    ds.FieldByName(QStringLiteral("COD_ALT"))
        .SetAsInteger(Dati->Puntatore(QStringLiteral("alternativi"), QStringLiteral("W")));
    // A key already set on the new row is kept; otherwise the row is attached to the current
    // article.
    if (ds.FieldByName(QStringLiteral("COD_ART")).IsNull() && !Table1->IsEmpty())
        ds.FieldByName(QStringLiteral("COD_ART"))
            .SetValue(Table1->FieldByName(QStringLiteral("COD_ART")).Value());
    ds.FieldByName(QStringLiteral("DIVISA")).SetAsString(app::Setting(QStringLiteral("DIVISA")));
    // A kind other than EAN lets any code be typed first. The check digit and duplicate checks
    // begin when the kind is changed to EAN.
    ds.FieldByName(QStringLiteral("TIPOCODICE")).SetAsString(QStringLiteral("<Standard>"));
    ds.FieldByName(QStringLiteral("PERIFERICA")).SetAsString(QStringLiteral("Manuale"));
    ds.FieldByName(QStringLiteral("MANUTENZIONE")).SetAsString(QString());
    ds.FieldByName(QStringLiteral("FLAGPRESENTE")).SetAsString(QStringLiteral("N"));
    // One and not zero: CostoNetto multiplies by the lot, so a zero lot with free pieces would
    // bring the cost down to zero.
    ds.FieldByName(QStringLiteral("LOTTOMIN")).SetAsFloat(1);
    for (const char *campo :
         {"SCONTO1", "SCONTO2", "QNTOMAGGIO", "SCONTOSOLDIIC", "SCONTOSOLDIIE", "SPESE", "PREZZOPOS"})
        ds.FieldByName(QLatin1String(campo)).SetAsFloat(0);
}

void ArchivioArticoli::VenditaNuova(db::Dataset &ds)
{
    if (!Table1->IsEmpty())
        ds.FieldByName(QStringLiteral("COD_ART"))
            .SetValue(Table1->FieldByName(QStringLiteral("COD_ART")).Value());
    ds.FieldByName(QStringLiteral("LISTINO")).SetAsInteger(1);
    ds.FieldByName(QStringLiteral("DIVISA")).SetAsString(app::Setting(QStringLiteral("DIVISA")));
    // One piece with none free is the neutral case of PrezzoNetto: (l * (1 - 0) - 0) / 1 leaves
    // the price as it is.
    ds.FieldByName(QStringLiteral("NXM")).SetAsFloat(1);
    for (const char *campo : {"SCONTO1", "SCONTO2", "QNTOMAGGIO", "VALOREIC", "VALOREIE", "PROVV"})
        ds.FieldByName(QLatin1String(campo)).SetAsFloat(0);
    ds.FieldByName(QStringLiteral("TABELLA")).SetAsInteger(0);
    // Stored as zero instead of null, the same value VenditaPrima puts in when the field has been
    // emptied.
    ds.FieldByName(QStringLiteral("COD_PER")).SetAsInteger(0);
    ds.FieldByName(QStringLiteral("ID_FOR")).SetAsString(QString());
}

// --- Posting: the other side of each price pair ----------------------------------------------------

void ArchivioArticoli::CodicePrima(db::Dataset &ds)
{
    ds.FieldByName(QStringLiteral("ULTVAR")).SetAsDateTime(Oggi());
    // At 22 percent k is 1.22, so 100 without VAT pairs with 122 with VAT. The rate is the current
    // article's, read at the moment of posting.
    const double k = (Aliquota() + 100) / 100;
    // The setting names the side that counts as entered. The other is overwritten at every post,
    // so a figure typed only there does not survive.
    if (LeggeSi("AcqConIva")) {
        ds.FieldByName(QStringLiteral("PREZZOIE")).SetAsFloat(Valore(ds, "PREZZOIC") / k);
        ds.FieldByName(QStringLiteral("SCONTOSOLDIIE")).SetAsFloat(Valore(ds, "SCONTOSOLDIIC") / k);
    } else {
        ds.FieldByName(QStringLiteral("PREZZOIC")).SetAsFloat(Valore(ds, "PREZZOIE") * k);
        ds.FieldByName(QStringLiteral("SCONTOSOLDIIC")).SetAsFloat(Valore(ds, "SCONTOSOLDIIE") * k);
    }
}

void ArchivioArticoli::VenditaPrima(db::Dataset &ds)
{
    ds.FieldByName(QStringLiteral("ULTVAR")).SetAsDateTime(Oggi());
    if (ds.FieldByName(QStringLiteral("COD_PER")).IsNull())
        ds.FieldByName(QStringLiteral("COD_PER")).SetAsInteger(0);
    // Without advanced list management a sale row is tied to whichever code row is current when it
    // is posted. The position of Table2 therefore matters to anything that posts Table3.
    if (!app::SettingYes(QStringLiteral("GestioneAvanzataListini")) && !Table2->IsEmpty())
        ds.FieldByName(QStringLiteral("COD_ALT"))
            .SetValue(Table2->FieldByName(QStringLiteral("COD_ALT")).Value());
    const double k = (Aliquota() + 100) / 100;
    // Sales have their own flag, separate from the purchase one, so the two tables may take
    // opposite sides as the entered one. The money value is converted along with the price.
    if (LeggeSi("VendConIva")) {
        ds.FieldByName(QStringLiteral("PREZZOIE")).SetAsFloat(Valore(ds, "PREZZOIC") / k);
        ds.FieldByName(QStringLiteral("VALOREIE")).SetAsFloat(Valore(ds, "VALOREIC") / k);
    } else {
        ds.FieldByName(QStringLiteral("PREZZOIC")).SetAsFloat(Valore(ds, "PREZZOIE") * k);
        ds.FieldByName(QStringLiteral("VALOREIC")).SetAsFloat(Valore(ds, "VALOREIE") * k);
    }
}

// Keeps the pair in step while the row is being edited: 100 becomes 122 at 22 percent.
// VenditaPrima computes the pair again at post, from the side the setting names. When the table is
// only browsing nothing is written, since there is no open edit to write to.
void ArchivioArticoli::PrezzoIEUscita()
{
    if (!InModifica(*Table3)) return;
    const double k = (Aliquota() + 100) / 100;
    Table3->FieldByName(QStringLiteral("PREZZOIC")).SetAsFloat(Valore(*Table3, "PREZZOIE") * k);
}

// The opposite direction: 122 with VAT gives back 100 at 22 percent.
void ArchivioArticoli::PrezzoICUscita()
{
    if (!InModifica(*Table3)) return;
    const double k = (Aliquota() + 100) / 100;
    Table3->FieldByName(QStringLiteral("PREZZOIE")).SetAsFloat(Valore(*Table3, "PREZZOIC") / k);
}

// Posts the price rows again so that their BeforePost hooks work out the VAT pairs at the rate of
// the new department, which Aliquota reads from the article row. The article is left in edit for
// the caller to confirm or cancel.
void ArchivioArticoli::CambiaReparto()
{
    if (!InModifica(*Table1)) Table1->Edit();
    db::DisabledControls quiet(*Table2);
    Table2->First();
    while (!Table2->Eof()) {
        if (!Table2->FieldByName(QStringLiteral("COD_ALT")).IsNull()) {
            // Starts again from the first sale row for each code row, because Table3 follows the
            // article and not the code row.
            Table3->First();
            while (!Table3->Eof()) {
                if (!Table3->FieldByName(QStringLiteral("COD_ART")).IsNull()) {
                    Table3->Edit();
                    Table3->Post();
                }
                Table3->Next();
            }
            Table2->Edit();
            Table2->Post();
        }
        Table2->Next();
    }
}

// Sets the price without VAT and nothing else, leaving the row in edit: cost 8 with 25 percent
// gives 10. PREZZOIC is not touched at this point.
void ArchivioArticoli::Ricarico(double costo, double percentuale)
{
    if (!InModifica(*Table3)) Table3->Edit();
    Table3->FieldByName(QStringLiteral("PREZZOIE")).SetAsFloat(PrezzoDaRicarico(costo, percentuale));
}

void ArchivioArticoli::GeneraEanInterno()
{
    // Only the code is replaced and the kind stays as it was, so the EAN validation runs just for
    // a row that already has that kind.
    if (!InModifica(*Table2)) Table2->Edit();
    Table2->FieldByName(QStringLiteral("ID_FOR")).SetAsString(Dati->GeneraEAN(true));
}

// --- EAN codes ----------------------------------------------------------------------------------------

void ArchivioArticoli::ControllaEan(const QString &codice, const QString &tipo, db::Field &campo)
{
    if (tipo != kTipoEan) return;
    // Completed before the duplicate search, so a code typed with a question mark is compared in
    // its final form. The row's own COD_ALT goes along with it to the search.
    const QString completato = CompletaEan(codice);
    const int codAlt = campo.DataSet()->FieldByName(QStringLiteral("COD_ALT")).AsInteger();
    if (Dati->EanEsiste(completato, codAlt)) throw db::Error(kEanEsistente);
    // Kept in a member because validation can only accept or refuse a value; the change handler
    // then writes it into the row. It is set last, so a refused code never gets here.
    m_eanCompletato = completato;
}

// --- Computed fields -------------------------------------------------------------------------------

void ArchivioArticoli::CalcolaArticolo(db::Dataset &ds)
{
    const QVariant reparto = ds.FieldByName(QStringLiteral("COD_REP")).Value();
    QVariant iva;
    // Without a department or a VAT code, ALI and IVA stay unset and do not show a zero rate.
    if (!reparto.isNull())
        iva = Dati->Reparti->Lookup(QStringLiteral("COD_REP"), reparto, QStringLiteral("COD_IVA"));
    if (!iva.isNull()) {
        ds.FieldByName(QStringLiteral("ALI"))
            .SetValue(Dati->Iva->Lookup(QStringLiteral("COD_IVA"), iva, QStringLiteral("ALI_IVA")));
        ds.FieldByName(QStringLiteral("IVA"))
            .SetValue(Dati->Iva->Lookup(QStringLiteral("COD_IVA"), iva, QStringLiteral("DES_IVA")));
    }
    // Every row read gets its stock, also one read again while the controls are off (a refresh
    // of the form's record, the list of the "Avanzate" page): a row read then keeps its values.
    if (ds.FieldByName(QStringLiteral("COD_ART")).IsNull()) return;
    const double giacenza = Dati->Giacenza(ds.FieldByName(QStringLiteral("COD_ART")).AsInteger());
    const double confezione = Valore(ds, "CONFEZIONE");
    // Whole packages only: a stock of 50 with 12 per package gives 4. Truncation goes towards
    // zero, so a stock of -5 gives 0 packages and not -1. With no usable package size the pieces
    // themselves are counted.
    const double confezioni = confezione > 0 ? std::trunc(giacenza / confezione) : giacenza;
    ds.FieldByName(QStringLiteral("GIACENZA")).SetAsFloat(giacenza);
    ds.FieldByName(QStringLiteral("CONFEZIONI")).SetAsFloat(confezioni);
    const double subImballo = Valore(ds, "SUBIMBALLO");
    // What is left outside the whole packages, divided by SUBIMBALLO: 50 - 12 * 4 = 2, and with a
    // SUBIMBALLO of 2 that is 1. The field stays unset when the divisor is not positive.
    if (subImballo > 0)
        ds.FieldByName(QStringLiteral("CASSETTA"))
            .SetAsFloat((giacenza - confezione * confezioni) / subImballo);
}

void ArchivioArticoli::CalcolaCodice(db::Dataset &ds)
{
    ds.FieldByName(QStringLiteral("STATO"))
        .SetAsString(ds.FieldByName(QStringLiteral("ELIMINATO")).IsYes() ? QStringLiteral("ELIMINATO")
                                                                         : QString());
    ds.FieldByName(QStringLiteral("SCANNER"))
        .SetAsString(ds.FieldByName(QStringLiteral("INPOS")).IsYes() ? QStringLiteral("IN")
                                                                     : QStringLiteral("OUT"));
    // The two status texts are set ahead of this test, so they remain right while Conferma has
    // price calculation switched off.
    if (!CalcoloAttivo) return;
    CondizioniAcquisto riga;
    riga.prezzoIE = Valore(ds, "PREZZOIE");
    riga.prezzoIC = Valore(ds, "PREZZOIC");
    riga.scontoSoldiIE = Valore(ds, "SCONTOSOLDIIE");
    riga.scontoSoldiIC = Valore(ds, "SCONTOSOLDIIC");
    riga.sconto1 = Valore(ds, "SCONTO1");
    riga.sconto2 = Valore(ds, "SCONTO2");
    riga.lottoMin = Valore(ds, "LOTTOMIN");
    riga.qntOmaggio = Valore(ds, "QNTOMAGGIO");
    riga.spese = Valore(ds, "SPESE");
    ds.FieldByName(QStringLiteral("FINITO")).SetAsFloat(CostoNetto(riga, LeggeSi("AcqConIva"), Aliquota()));
}

// Relies on the cost members being those of the article the row belongs to. CalcolaCosti fills
// them and then rereads the sale rows for that reason.
void ArchivioArticoli::CalcolaVendita(db::Dataset &ds)
{
    if (!CalcoloAttivo) return;
    // A zero cost means none is known, so the field is left unset.
    if (UltimoCosto > 0) ds.FieldByName(QStringLiteral("PULTIMO")).SetAsFloat(UltimoCosto);
    if (CostoScorte > 0) ds.FieldByName(QStringLiteral("PLIFO")).SetAsFloat(CostoScorte);
    CondizioniVendita riga;
    riga.prezzoIE = Valore(ds, "PREZZOIE");
    riga.prezzoIC = Valore(ds, "PREZZOIC");
    riga.valoreIE = Valore(ds, "VALOREIE");
    riga.valoreIC = Valore(ds, "VALOREIC");
    riga.sconto1 = Valore(ds, "SCONTO1");
    riga.sconto2 = Valore(ds, "SCONTO2");
    riga.nxm = Valore(ds, "NXM");
    riga.qntOmaggio = Valore(ds, "QNTOMAGGIO");
    const double aliquota = Aliquota();
    const bool conIva = LeggeSi("VendConIva");
    const double netto = PrezzoNetto(riga, conIva, aliquota);
    const std::pair<const char *, double> costi[] = {
        {"ULTIMO", UltimoCosto}, {"LIFO", CostoScorte}, {"GRUPPO", CostoGruppo}};
    // Markups use the price without VAT, whatever the setting. With net 15, last cost 10 and VAT
    // 22 with the flag on, ULTIMO is 50 and FINITO is 18.30. A cost of zero yields no markup and
    // its column stays empty.
    for (const auto &[campo, costo] : costi)
        if (const auto margine = Margine(netto, costo))
            ds.FieldByName(QLatin1String(campo)).SetAsFloat(*margine);
    ds.FieldByName(QStringLiteral("FINITO")).SetAsFloat(conIva ? netto * (1 + aliquota / 100) : netto);
}

void ArchivioArticoli::CalcolaCosti()
{
    // Reset before the early return, so that an empty table or a new article does not keep the
    // costs of the previous one. During an insert there is no stored article to ask the procedures
    // about.
    CostoScorte = UltimoCosto = CostoGruppo = 0;
    if (!Table1->Active() || Table1->IsEmpty() || Table1->State() == db::DataSetState::Insert) return;
    const int codArt = Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    const QString divisaSistema = app::Setting(QStringLiteral("DIVISA"));
    // Costs are shown in the currency of the current sale row. With no such row the purchase costs
    // stay at zero and the procedure is not run.
    const QString divisa = Table3->Active() && !Table3->IsEmpty()
                               ? Table3->FieldByName(QStringLiteral("DIVISA")).AsString()
                               : QString();
    if (!divisa.isEmpty()) {
        m_acquisti->ParamByName(QStringLiteral("ART")).SetAsInteger(codArt);
        m_acquisti->ParamByName(QStringLiteral("GIA")).SetAsFloat(Dati->Giacenza(codArt));
        m_acquisti->ParamByName(QStringLiteral("FIN")).SetAsDate(QDate::currentDate());
        m_acquisti->ExecProc();
        const double qua = m_acquisti->ParamByName(QStringLiteral("QUA")).AsFloat();
        const double ult = m_acquisti->ParamByName(QStringLiteral("ULT")).AsFloat();
        const QString formato = QStringLiteral("######0.0000");
        // The stock cost is the LIFO value divided by its quantity: 120 over 50 is 2.4 before
        // conversion. The absolute value drops a negative sign, and a zero quantity leaves the
        // cost unknown.
        if (qua != 0)
            CostoScorte = QuattroDecimali(Dati->Cambia2(
                divisaSistema, divisa,
                std::abs(m_acquisti->ParamByName(QStringLiteral("LIFO")).AsFloat() / qua), formato));
        if (ult != 0)
            UltimoCosto = QuattroDecimali(Dati->Cambia2(divisaSistema, divisa, std::abs(ult), formato));
    }
    m_prezzoGruppo->ParamByName(QStringLiteral("ART")).SetAsInteger(codArt);
    m_prezzoGruppo->ExecProc();
    const db::Param &costo = m_prezzoGruppo->ParamByName(QStringLiteral("COSTO"));
    // The group cost does not depend on a sale row being there; without one the system currency is
    // given as both source and target.
    if (!costo.IsNull())
        CostoGruppo = QuattroDecimali(Dati->Cambia(divisaSistema, divisa.isEmpty() ? divisaSistema : divisa,
                                                   std::abs(costo.AsFloat())));
    // The sale rows followed the article before its costs were known: their markups were worked
    // out over the previous article's costs until read again.
    if (Table3->Active() && Table3->State() == db::DataSetState::Browse) Table3->Refresh();
}

QString ArchivioArticoli::DescrizioneSupporto() const
{
    // The description is optional, so a disabled setting, a closed connection or a missing code
    // row gives an empty text and not an error. The procedure is asked by the row's code and the
    // supplier's ID_CLI.
    if (!app::SettingYes(QStringLiteral("MOSTRADESCRIZIONE")) || !Dati->Database4->Connected() ||
        !Table2->Active() || Table2->IsEmpty())
        return QString();
    m_descrizioneSupporto->ParamByName(QStringLiteral("ART"))
        .SetAsString(Table2->FieldByName(QStringLiteral("ID_FOR")).AsString());
    m_descrizioneSupporto->ParamByName(QStringLiteral("FORN"))
        .SetAsString(Table2->FieldByName(QStringLiteral("ID_CLI")).AsString());
    m_descrizioneSupporto->ExecProc();
    return m_descrizioneSupporto->ParamByName(QStringLiteral("DES")).AsString();
}

// --- Deleting -------------------------------------------------------------------------------------------

namespace {
// The codes of the other articles whose bill of materials lists this one, in code order.
QStringList DistinteConComponente(db::Database &main, int codArt)
{
    // The article's own bill is left out, so listing itself does not block its deletion. DISTINCT
    // names a kit once even when the component appears in several of its rows.
    QSqlQuery q = main.Run(QStringLiteral("SELECT DISTINCT a.Id_Art FROM DISTINTA d JOIN ARTICOLI a ON "
                                          "a.Cod_Art = d.Cod_Art WHERE d.Componente = ? AND d.Cod_Art <> ? "
                                          "ORDER BY 1"),
                           {codArt, codArt});
    QStringList codici;
    while (db::Avanti(q))
        codici << q.value(0).toString().trimmed();
    return codici;
}
} // namespace

// Runs before the row is deleted, and a throw here keeps it. The lock is tested first, then
// movements, then kits; the transaction begins only after those tests have passed, and the
// AfterDelete hook commits it.
void ArchivioArticoli::ArticoloCancella(db::Dataset &ds)
{
    if (ArticoloBloccato()) throw db::Abort();
    const int codArt = ds.FieldByName(QStringLiteral("COD_ART")).AsInteger();
    db::Database *main = Dati->Database2;
    // Asks only whether a movement exists: one row is enough, and a null result means there is
    // none.
    if (!main->SelectValue(QStringLiteral("SELECT FIRST 1 1 FROM MAGAZZINO WHERE CodiceArticolo = ?"),
                           {codArt})
             .isNull())
        throw db::Error(kMovimentiCollegati);
    // A kit would lose a component without a word: the clerk must take it out of those kits first.
    const QStringList kit = DistinteConComponente(*main, codArt);
    if (!kit.isEmpty())
        throw db::Error(QStringLiteral("Impossibile cancellare questo codice. L'articolo è componente "
                                       "della distinta di: %1.")
                            .arg(kit.join(QStringLiteral(", "))));
    // The rest as the deletion map says (the data layer applies it): refused for a real use, its
    // own rows taken along.
    EditingSession(*main).Begin();
}

void ArchivioArticoli::CodiceCancella(db::Dataset &ds)
{
    if (ListiniBloccati()) throw db::Abort();
    const QVariant codArt = ds.FieldByName(QStringLiteral("COD_ART")).Value();
    const QVariant codAlt = ds.FieldByName(QStringLiteral("COD_ALT")).Value();
    db::Database *main = Dati->Database2;
    // Looks for movements of this code row alone; movements of the same article under another code
    // do not block it.
    if (!main->SelectValue(QStringLiteral("SELECT FIRST 1 1 FROM MAGAZZINO WHERE CodiceArticolo = ? AND "
                                          "CodiceProdotto = ?"),
                           {codArt, codAlt})
             .isNull())
        throw db::Error(kMovimentiCollegati);
    // The sale rows priced on this code row go with it, in the transaction that deletes it.
    EditingSession(*main).Begin();
    main->ExecSQL(QStringLiteral("DELETE FROM LISTCLI WHERE Cod_Art = ? AND Cod_Alt = ?"), {codArt, codAlt});
    const QString idFor = ds.FieldByName(QStringLiteral("ID_FOR")).AsString();
    // Also removes sale rows that name the code itself and not its key. An empty code must be
    // skipped, because VenditaNuova gives new sale rows an empty ID_FOR and the statement would
    // delete those as well.
    if (!idFor.isEmpty())
        main->ExecSQL(QStringLiteral("DELETE FROM LISTCLI WHERE Cod_Art = ? AND Id_For = ?"),
                      {codArt, idFor});
}

// --- Confirm, cancel, reload ----------------------------------------------------------------------------

ArchivioArticoli::Esito ArchivioArticoli::Conferma()
{
    // Nothing is loaded and nothing is being entered, so there is nothing to save.
    if (Table1->IsEmpty() && !InModifica(*Table1)) return Esito::Confermato;
    // The required fields are tested before the transaction and the closing guard are set up. A
    // refusal returns with the open edits untouched, and the clerk can go on typing.
    if (Table1->FieldByName(QStringLiteral("DESCRIZ")).AsString().trimmed().isEmpty())
        return Esito::SenzaDescrizione;
    if (Table1->FieldByName(QStringLiteral("COD_REP")).AsInteger() == 0) return Esito::SenzaReparto;
    // An article without its code is one nothing can find by code.
    if (Table1->FieldByName(QStringLiteral("ID_ART")).AsString().trimmed().isEmpty())
        return Esito::SenzaCodice;

    EditingSession sessione(*Dati->Database2);
    sessione.Begin();
    m_riapriCodice = false;
    // Its destructor runs on every way out from here on, early returns and exceptions included.
    // That is what turns calculation back on, rereads the tables and begins the next transaction.
    struct Chiusura {
        ArchivioArticoli *archivio;
        ~Chiusura() { archivio->ChiusuraConferma(); }
    } chiusura{this};

    {
        db::DisabledControls q1(*Table1), q2(*Table2), q3(*Table3);
        // Details go before the article. Their hooks read the department from the article row, and
        // the sale row may take COD_ALT from the current code row, so both are posted while those
        // rows are still in place.
        if (InModifica(*Table3)) Table3->Post();
        if (InModifica(*Table2)) Table2->Post();
        // The article is posted even when it was not being edited, so that its change date follows
        // a change in prices or codes. A locked article is passed over, since Edit would throw.
        if (!InModifica(*Table1) && !ArticoloBloccato()) Table1->Edit();
        if (InModifica(*Table1)) Table1->Post();
    }
    // What the clerk entered is committed here, ahead of the generated rows. A failure further
    // down, or a missing supplier, no longer undoes it.
    sessione.Conferma();

    // The first supplier row, else the last row, becomes the current code row.
    bool fornitore = false;
    {
        db::DisabledControls q2(*Table2);
        Table2->First();
        while (!Table2->Eof()) {
            const QString tipo = Table2->FieldByName(QStringLiteral("TIPOCODICE")).AsString();
            // A row counts as a supplier row only with one of these two kinds and a supplier key
            // above zero; an EAN row does not count even if it names one.
            if ((tipo == QStringLiteral("<Standard>") || tipo == QStringLiteral("Gruppo")) &&
                Table2->FieldByName(QStringLiteral("COD_FOR")).AsInteger() > 0) {
                fornitore = true;
                break;
            }
            Table2->Next();
        }
        if (!fornitore) Table2->Last();
    }
    // Both flags describe the rows that are current at this point and are not updated later. The
    // generated rows below must not change the answer.
    const bool haCodice =
        !Table2->IsEmpty() && !Table2->FieldByName(QStringLiteral("ID_FOR")).AsString().isEmpty();
    const bool haPrezzo =
        !Table3->IsEmpty() && !Table3->FieldByName(QStringLiteral("DIVISA")).AsString().isEmpty();

    // A second transaction, for the generated rows alone.
    sessione.Begin();
    // Keeps the net price calculation out of the way while rows are appended. ChiusuraConferma
    // sets it back on every exit.
    CalcoloAttivo = false;
    const QString divisa = app::Setting(QStringLiteral("DIVISA"));
    const int codArt = Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    if (app::SettingYes(QStringLiteral("GENERALISTINI"))) {
        if (!haCodice) {
            // CodiceNuovo fills the key and the standard kind of the new row. The article's
            // internal code becomes its first code.
            Table2->Append();
            Table2->FieldByName(QStringLiteral("COD_ART")).SetAsInteger(codArt);
            Table2->FieldByName(QStringLiteral("ID_FOR"))
                .SetValue(Table1->FieldByName(QStringLiteral("ID_ART")).Value());
            Table2->FieldByName(QStringLiteral("DIVISA")).SetAsString(divisa);
            Table2->FieldByName(QStringLiteral("PERIFERICA")).SetAsString(QStringLiteral("Manuale"));
            Table2->FieldByName(QStringLiteral("MANUTENZIONE")).SetAsString(QString());
            Table2->FieldByName(QStringLiteral("FLAGPRESENTE")).SetAsString(QStringLiteral("N"));
            Table2->FieldByName(QStringLiteral("LOTTOMIN")).SetAsFloat(1);
            Table2->Post();
        }
        if (!haPrezzo) {
            // Appended after the code row, so that COD_ALT can take the key of a code row made
            // just before. Prices start at zero in list 1.
            Table3->Append();
            Table3->FieldByName(QStringLiteral("LISTINO")).SetAsInteger(1);
            Table3->FieldByName(QStringLiteral("COD_ART")).SetAsInteger(codArt);
            Table3->FieldByName(QStringLiteral("COD_ALT"))
                .SetValue(Table2->FieldByName(QStringLiteral("COD_ALT")).Value());
            Table3->FieldByName(QStringLiteral("DIVISA")).SetAsString(divisa);
            Table3->FieldByName(QStringLiteral("NXM")).SetAsFloat(1);
            for (const char *campo :
                 {"SCONTO1", "SCONTO2", "QNTOMAGGIO", "VALOREIC", "VALOREIE", "PREZZOIC", "PREZZOIE"})
                Table3->FieldByName(QLatin1String(campo)).SetAsFloat(0);
            Table3->FieldByName(QStringLiteral("TABELLA")).SetAsInteger(0);
            Table3->Post();
        }
    }
    // This return skips the second commit and the EAN creation. The flag tells ChiusuraConferma to
    // reopen the code row for editing, so that a supplier can be entered.
    if (!fornitore && app::SettingYes(QStringLiteral("SEGNALAFORNITORE"))) {
        // The rows just made stay pending: the next confirm commits them, a cancel drops them.
        m_riapriCodice = true;
        return Esito::SenzaFornitore;
    }
    // haCodice still tells how things stood before rows were generated. With GENERALISTINI also
    // on, an article without codes gets two rows: one with its internal code and one with the new
    // EAN.
    if (app::SettingYes(QStringLiteral("CREAEAN")) && !haCodice) {
        Table2->Append();
        Table2->FieldByName(QStringLiteral("COD_ART")).SetAsInteger(codArt);
        // The code first: the kind then checks it as an EAN.
        Table2->FieldByName(QStringLiteral("ID_FOR")).SetAsString(Dati->GeneraEAN(true));
        // Triggers the EAN validation against the code already in the row, then the change handler
        // that stores the completed code.
        Table2->FieldByName(QStringLiteral("TIPOCODICE")).SetAsString(kTipoEan);
        Table2->FieldByName(QStringLiteral("DIVISA")).SetAsString(divisa);
        Table2->FieldByName(QStringLiteral("PERIFERICA")).SetAsString(QStringLiteral("POS"));
        Table2->FieldByName(QStringLiteral("MANUTENZIONE")).SetAsString(QString());
        Table2->FieldByName(QStringLiteral("FLAGPRESENTE")).SetAsString(QStringLiteral("N"));
        Table2->FieldByName(QStringLiteral("LOTTOMIN")).SetAsFloat(1);
        Table2->Post();
    }
    sessione.Conferma();
    return Esito::Confermato;
}

void ArchivioArticoli::Rileggi()
{
    // The article is reread first because the two detail tables follow it. The shared datasets are
    // refreshed only if already open, so this never opens one.
    Table1->Refresh();
    Table2->Refresh();
    Table3->Refresh();
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(Dati->Articoli), static_cast<db::Dataset *>(Dati->ListFor),
          static_cast<db::Dataset *>(Dati->ListCli)})
        if (shared->Active()) shared->Refresh();
}

void ArchivioArticoli::ChiusuraConferma()
{
    // Has to come before the tables are reread: the calculated prices are worked out during that
    // reading and would stay empty with the flag off.
    CalcoloAttivo = true;
    // A closing step that fails must not hide the failure that brought it here.
    try {
        Rileggi();
        EditingSession(*Dati->Database2).Begin();
        // Comes after the reread, since a refresh over an open edit would disturb it. Only the
        // missing supplier outcome asks for this.
        if (m_riapriCodice && !Table2->IsEmpty() && !InModifica(*Table2)) Table2->Edit();
        CalcolaCosti();
    } catch (const std::exception &) {
        // Even when rereading fails, the form is left with a transaction begun, which further
        // editing expects. This runs inside a destructor, hence the catch.
        EditingSession(*Dati->Database2).Begin();
    }
}

void ArchivioArticoli::Annulla()
{
    EditingSession sessione(*Dati->Database2);
    // The tables are handed over details first and the article last, the same order in which
    // Conferma posts them.
    sessione.Esci({Table3, Table2, Table1});
    Table1->Refresh();
    Table2->Refresh();
    Table3->Refresh();
    sessione.Begin();
    // Cancelling may bring back another currency or another current article, so the costs are
    // worked out again once the rows have been reread.
    CalcolaCosti();
}

// For leaving the record altogether: unlike Annulla and Ricarica it neither rereads the tables nor
// begins another transaction.
void ArchivioArticoli::Esci()
{
    EditingSession(*Dati->Database2).Esci({Table3, Table2, Table1});
}

// Closes the pending work as Annulla does, then moves to the given article and to its first code
// and sale rows.
void ArchivioArticoli::Ricarica(int codArt)
{
    EditingSession sessione(*Dati->Database2);
    sessione.Esci({Table3, Table2, Table1});
    Table1->Refresh();
    // A key of zero or less asks for no particular article, and the table stays where the refresh
    // left it.
    if (codArt > 0) Table1->Locate(QStringLiteral("COD_ART"), codArt);
    Table2->First();
    Table3->First();
    sessione.Begin();
    CalcolaCosti();
}

void ArchivioArticoli::Ordina(int criterio)
{
    // The position in this array is the criterion: 0 sorts by key, 1 by DESCRIZ, 2 by ID_ART, 3 by
    // DESCRIZ2. A new order needs the range test below widened too; values outside it change
    // nothing.
    static const char *const kOrdini[] = {"COD_ART", "DESCRIZ", "ID_ART", "DESCRIZ2"};
    if (criterio < 0 || criterio > 3) return;
    // Remembered before the order changes, so the same article can be found again afterwards. With
    // an empty table the value stays null and no search is made.
    const QVariant codArt =
        Table1->IsEmpty() ? QVariant() : Table1->FieldByName(QStringLiteral("COD_ART")).Value();
    Table1->SetIndexFieldNames(QLatin1String(kOrdini[criterio]));
    Table1->Open();
    if (!codArt.isNull()) Table1->Locate(QStringLiteral("COD_ART"), codArt);
}

} // namespace masterdata
