/*
 * Works out the derived figures a printed document shows: line amounts, VAT summary, posting
 * amounts and the codes looked up for articles and carriers. CalcolaRiga, CalcolaRiepilogo and
 * CalcolaMovimento do the arithmetic on plain values; BufferDocumento reads the columns of a row,
 * calls them and stores the results in calculated fields. The constructor declares those fields,
 * then Punta names the copies, Apri opens them and Chiudi closes them. The lines depend on the
 * header, because the supplier code is chosen by the supplier in the current row of Table1.
 * Database look-ups are kept in hashes for the object's life.
 */
#include "printing/PrintBuffer.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QSqlQuery>

#include <cmath>

namespace printing {

using db::FieldType;

namespace {

// Differences up to this size are taken as floating-point noise, not as a real fraction of an
// amount.
constexpr double kTolleranza = 1e-9;

double Arrotonda(double valore, int decimali)
{
    return app::RoundHalfAwayFromZero(valore, decimali);
}

double Unita(double valore)
{
    return RoundHalfAwayFromZero(valore, 0);
}

// Amounts held as Currency fields: four decimals.
double Quattro(double valore)
{
    // A tie goes to the even last digit, unlike Unita, where 2.5 becomes 3.
    return RoundHalfEven(valore, 4);
}

// A value such as 12.0000000001 counts as whole, so that noise left by a division does not push a
// tax up to the next unit.
bool HaFrazione(double valore)
{
    return std::fabs(valore - std::trunc(valore)) > kTolleranza;
}

double F(const db::Dataset &ds, const char *name)
{
    return ds.FieldByName(QLatin1String(name)).AsFloat();
}

int I(const db::Dataset &ds, const char *name)
{
    return ds.FieldByName(QLatin1String(name)).AsInteger();
}

void Set(db::Dataset &ds, const char *name, const QVariant &value)
{
    ds.FieldByName(QLatin1String(name)).SetValue(value);
}

} // namespace

// Works on one side of the VAT and derives the other from it. With colli 2, confezione 10,
// unitario 5, discounts 10 and 5, aliquota 22 and prices without VAT: 100 becomes 90, then 85.5,
// importoIE is 85.50, importoIC 104.31 and finito 85.5 / 20 = 4.275.
ImportiRiga CalcolaRiga(const RigaDaCalcolare &riga, bool ivaCompresa, bool arrotonda, int decimali)
{
    ImportiRiga importi;
    const double pagata = riga.colli * riga.confezione;
    const double omaggio = riga.colliOmaggio * riga.confezioneOmaggio;
    importi.totaleQuantita = pagata + omaggio;
    importi.pesoLordo = riga.colli + pagata + omaggio;

    double netto = pagata * riga.unitario;
    // The discounts are applied in turn, each on what the one before has left: 10 and 5 take off
    // 14.5 percent, not 15. An unused discount is zero and changes nothing.
    for (double sconto : riga.sconti)
        netto -= netto * sconto / 100;
    // The free-goods value comes off after the discounts, so they do not reduce it. It must be on
    // the same VAT side as unitario.
    netto -= riga.valoreOmaggio;

    const double r = riga.aliquota;
    double senzaIva = ivaCompresa ? netto / ((r + 100) / 100) : netto;
    double conIva = ivaCompresa ? netto : netto + r * netto / 100;
    // The two amounts are rounded to whole units separately, so their difference need not be the
    // exact tax: 85.5 and 104.31 become 86 and 104.
    if (arrotonda) {
        senzaIva = Unita(senzaIva);
        conIva = Unita(conIva);
    }
    importi.importoIE = Arrotonda(senzaIva, decimali);
    importi.importoIC = Arrotonda(conIva, decimali);
    // Clearing the amounts before the unit price is worked out makes finito zero as well, while
    // quantity and weight stay.
    if (riga.omaggio) importi.importoIE = importi.importoIC = 0;
    // The guard avoids a division by zero on a line without quantity, where finito keeps its
    // initial 0. The divisor includes the free goods, so they lower the unit price.
    if (importi.totaleQuantita != 0)
        importi.finito =
            Quattro((ivaCompresa ? importi.importoIC : importi.importoIE) / importi.totaleQuantita);
    return importi;
}

// Splits a taxable amount into net and tax for one VAT code. The order of the steps matters: the
// tax is first rounded to decimali, then raised if the setting asks for it, then both figures are
// brought to whole units, and last the net is moved aside when the code counts just the tax.
ImpostaRiepilogo CalcolaRiepilogo(double imponibile, int aliquota, bool ivaCompresa, bool arrotonda,
                                  const QString &leggeIva, int decimali, bool soloImposta)
{
    ImpostaRiepilogo r;
    const double aliq = aliquota;
    if (ivaCompresa) {
        const double x = imponibile / ((aliq + 100) / 100);
        r.imposta = Arrotonda(imponibile - x, decimali);
        // The net is what remains after the rounded tax, so the two add up to the gross amount
        // again: 100 at 22 percent gives 18.03 and 81.97.
        r.imponibileNetto = Arrotonda(imponibile - r.imposta, decimali);
    } else {
        const double esatta = imponibile * aliq / 100;
        r.imposta = Arrotonda(esatta, decimali);
        r.imponibileNetto = imponibile;
        // Skipped when amounts are rounded to whole units, because the block below then does its
        // own rounding up.
        if (leggeIva == QLatin1String("S") && !arrotonda) {
            // The tax is never rounded down: one unit of the last decimal is added back.
            const double passo = decimali > 0 ? std::pow(10.0, -decimali) : 1.0;
            // With two decimals, 10.01 at 22 percent is 2.2022; it rounds to 2.20, the remainder
            // exceeds the tolerance and the tax becomes 2.21. The second rounding removes the
            // noise of the addition.
            if (esatta - r.imposta > kTolleranza) r.imposta = Arrotonda(r.imposta + passo, decimali);
        }
    }
    if (arrotonda) {
        // The test is for "N", while the one above is for "S": a setting with another value, or an
        // empty one, rounds up here but not there.
        if (leggeIva != QLatin1String("N")) {
            // A tax of 2.20 becomes 3 and one of exactly 2 stays 2, while the net loses its
            // decimals: 10.01 becomes 10.
            if (HaFrazione(r.imposta)) r.imposta = std::trunc(r.imposta) + 1;
            r.imponibileNetto = std::trunc(r.imponibileNetto);
        } else {
            r.imposta = Unita(r.imposta);
            r.imponibileNetto = Unita(r.imponibileNetto);
        }
    }
    // The tax stays in imposta; only the net changes place, so that a total of imponibileNetto
    // leaves these goods out.
    if (soloImposta) {
        r.imponibileOmaggio = r.imponibileNetto;
        r.imponibileNetto = 0;
    }
    return r;
}

// aliquota and perc together choose the kind of posting. A rate with perc 100 gives the taxable
// part, a rate with another perc gives the tax, and no rate gives perc percent of the amount. For
// 122 with VAT included at 22 percent the first two are 100 and 22.
double CalcolaMovimento(double importo, int aliquota, int perc, bool ivaCompresa, bool arrotonda)
{
    const double a = aliquota;
    double m = 0;
    if (aliquota != 0 && perc == 100) {
        m = Quattro(ivaCompresa ? importo / ((a + 100) / 100) : importo);
        if (arrotonda) m = std::trunc(m);
    } else if (aliquota != 0) {
        // In this branch perc has done its work by not being 100; its value does not enter the
        // amount.
        m = Quattro(ivaCompresa ? importo - importo / ((a + 100) / 100) : a * importo / 100);
        // Whole units are reached differently in the three branches: the taxable part is cut, a
        // positive tax goes up (22.3 becomes 23) and an amount without a rate goes to the nearest.
        if (arrotonda && m > std::trunc(m) + kTolleranza && m > 0) m = std::trunc(m) + 1;
    } else {
        m = Quattro(perc * importo / 100);
        if (arrotonda) m = Unita(m);
    }
    return m;
}

// --- BufferDocumento ----------------------------------------------------------------------------

BufferDocumento::BufferDocumento(db::Database *local, db::Database *main, const ContestoDocumento &contesto,
                                 QObject *parent)
    : QObject(parent), m_local(local), m_main(main), m_contesto(contesto)
{
    // These names hold until Punta replaces them with the names of the document's own copies. The
    // context is kept by reference, so it must outlive the buffer, and later changes to it are
    // seen by the calculated fields.
    Table1 = new db::Table(local, QStringLiteral("DocInt"), this);
    Table2 = new db::Table(local, QStringLiteral("DocMov"), this);
    Table3 = new db::Table(local, QStringLiteral("DocIva"), this);
    Table4 = new db::Table(local, QStringLiteral("DocScad"), this);
    Table5 = new db::Table(local, QStringLiteral("DocTot"), this);
    Table6 = new db::Table(local, QStringLiteral("DocDet"), this);
    // Printing reads the document's working tables and must not alter them; the calculated fields
    // are still filled in.
    for (db::Table *table : {Table1, Table2, Table3, Table4, Table5, Table6})
        table->SetReadOnly(true);
    // Opened before Dichiara, which ties three look-up fields of the lines to it. Table3CalcFields
    // searches it too.
    Iva = new db::Table(main, QStringLiteral("IVA"), this);
    Iva->Open();
    Dichiara();
}

BufferDocumento::~BufferDocumento() = default;

// Declares the calculated and look-up fields and connects the handlers that fill them. The
// handlers find the fields by name, so a field renamed here must be renamed there too.
void BufferDocumento::Dichiara()
{
    Table1->AddCalcField(QStringLiteral("Sconto"), FieldType::Currency);
    Table1->AddCalcField(QStringLiteral("ImponibileMeno"), FieldType::Currency);
    Table1->AddCalcField(QStringLiteral("PartitaIvaVettore"), FieldType::String, 20);
    Table1->OnCalcFields = [this](db::Dataset &ds) { Table1CalcFields(ds); };

    TDati::OpenShared(Dati->CodMag);
    TDati::OpenShared(Dati->Reparti);
    TDati::OpenShared(Dati->Misure);
    Table2->AddLookupField(QStringLiteral("Causale"), FieldType::String, 30, Dati->CodMag,
                           QStringLiteral("Id_Mag"), QStringLiteral("ID_MAG"), QStringLiteral("DES_MAG"));
    Table2->AddLookupField(QStringLiteral("Reparto"), FieldType::String, 30, Dati->Reparti,
                           QStringLiteral("Cod_Rep"), QStringLiteral("COD_REP"), QStringLiteral("DES_REP"));
    Table2->AddLookupField(QStringLiteral("CIva"), FieldType::String, 20, Iva, QStringLiteral("Cod_Iva"),
                           QStringLiteral("COD_IVA"), QStringLiteral("ID_IVA"));
    Table2->AddLookupField(QStringLiteral("Um"), FieldType::String, 20, Dati->Misure,
                           QStringLiteral("Cod_Mis"), QStringLiteral("COD_MIS"), QStringLiteral("ID_MIS"));
    // Table2CalcFields reads this look-up to decide whether the line's amounts are cleared.
    Table2->AddLookupField(QStringLiteral("Omaggio"), FieldType::String, 1, Iva, QStringLiteral("Cod_Iva"),
                           QStringLiteral("COD_IVA"), QStringLiteral("OMAGGIO"));
    Table2->AddLookupField(QStringLiteral("FlagOmaggio"), FieldType::String, 1, Iva,
                           QStringLiteral("Cod_Iva"), QStringLiteral("COD_IVA"),
                           QStringLiteral("FLAGOMAGGIO"));
    for (const char *name : {"TotaleQuantita", "ImportoIE", "ImportoIC", "PesoLordo"})
        Table2->AddCalcField(QLatin1String(name), FieldType::Float);
    Table2->AddCalcField(QStringLiteral("Finito"), FieldType::Currency);
    Table2->AddCalcField(QStringLiteral("DescrizioneEstesa"), FieldType::String, 80);
    Table2->AddCalcField(QStringLiteral("Descrizione2"), FieldType::String, 40);
    Table2->AddCalcField(QStringLiteral("Gruppo"), FieldType::String, 20);
    Table2->AddCalcField(QStringLiteral("Ean"), FieldType::String, 20);
    Table2->AddCalcField(QStringLiteral("CodForn"), FieldType::String, 20);
    Table2->Filter = [](db::Dataset &ds) { return ds.FieldByName(QStringLiteral("Visualizza")).AsBoolean(); };
    Table2->SetFiltered(true);
    Table2->OnCalcFields = [this](db::Dataset &ds) { Table2CalcFields(ds); };

    Table3->AddCalcField(QStringLiteral("Descrizione"), FieldType::String, 30);
    Table3->AddCalcField(QStringLiteral("IdIva"), FieldType::String, 20);
    Table3->AddCalcField(QStringLiteral("Iva"), FieldType::Integer);
    Table3->AddCalcField(QStringLiteral("Imposta"), FieldType::Float);
    Table3->AddCalcField(QStringLiteral("ImponibileNetto"), FieldType::Float);
    Table3->AddCalcField(QStringLiteral("ImponibileOmaggio"), FieldType::Currency);
    Table3->OnCalcFields = [this](db::Dataset &ds) { Table3CalcFields(ds); };

    Table5->AddCalcField(QStringLiteral("Movimento"), FieldType::Float);
    Table5->OnCalcFields = [this](db::Dataset &ds) { Table5CalcFields(ds); };
}

void BufferDocumento::Punta(const QStringList &copie)
{
    // A list shorter than six leaves the remaining tables open or closed as they are, on their
    // former names; names after the sixth are ignored.
    for (int i = 0; i < 6 && i < copie.size(); ++i) {
        db::Table *table = Tabella(i + 1);
        table->Close();
        table->SetTableName(copie.at(i));
    }
}

void BufferDocumento::Apri()
{
    // The header opens first, so its supplier is at hand when the calculated fields of the lines
    // are worked out.
    for (int i = 1; i <= 6; ++i)
        Tabella(i)->Open();
}

void BufferDocumento::Chiudi()
{
    for (int i = 1; i <= 6; ++i)
        Tabella(i)->Close();
}

db::Table *BufferDocumento::Tabella(int numero) const
{
    switch (numero) {
    case 1:
        return Table1;
    case 2:
        return Table2;
    case 3:
        return Table3;
    case 4:
        return Table4;
    case 5:
        return Table5;
    case 6:
        return Table6;
    default:
        return nullptr;
    }
}

// Asked for again on each row rather than stored, so a changed setting takes effect at the next
// calculation.
int BufferDocumento::Decimali() const
{
    return app::SettingInteger(QStringLiteral("Decimali"));
}

void BufferDocumento::Table1CalcFields(db::Dataset &testata)
{
    Set(testata, "Sconto", Quattro(F(testata, "Lordo") - F(testata, "ScMerce") - F(testata, "ScCassa")));
    Set(testata, "ImponibileMeno", Quattro(F(testata, "Imponibile") - F(testata, "Cauzione")));
    Set(testata, "PartitaIvaVettore", PartitaIvaVettore(I(testata, "Vettore")));
}

// Fills the calculated fields of one line from its own columns, the article's data and, for
// purchase documents, the header. An article code of zero or less marks a line without an article:
// it keeps its own description and causes no article query for texts, group or bar code.
void BufferDocumento::Table2CalcFields(db::Dataset &riga)
{
    const bool ivaCompresa = m_contesto.PrezziIvaCompresa;
    const int articolo = I(riga, "CodiceArticolo");

    const QString descrizione = riga.FieldByName(QStringLiteral("Descrizione")).AsString();
    QString estesa = descrizione, seconda;
    if (articolo > 0) {
        const auto [stampaEstesa, scientifica] = Estesa(articolo);
        // "Rosa" with the second text "Rosa canina" prints as "Rosa Rosa canina", and the second
        // text also stands alone in Descrizione2. Without the "S" that field is empty.
        if (stampaEstesa == QLatin1String("S")) {
            estesa = descrizione + QLatin1Char(' ') + scientifica;
            seconda = scientifica;
        }
    }
    Set(riga, "DescrizioneEstesa", estesa);
    Set(riga, "Descrizione2", seconda);

    RigaDaCalcolare dati;
    dati.colli = F(riga, "Colli");
    dati.confezione = F(riga, "Confezione");
    dati.colliOmaggio = F(riga, "ColliOmaggio");
    dati.confezioneOmaggio = F(riga, "ConfezioneOmaggio");
    // Price and free-goods value are switched together, since CalcolaRiga subtracts one from the
    // product of the other and ivaCompresa must describe both.
    dati.unitario = F(riga, ivaCompresa ? "UnitarioIC" : "UnitarioIE");
    dati.valoreOmaggio = F(riga, ivaCompresa ? "ValoreOmaggioIC" : "ValoreOmaggioIE");
    dati.sconti = {F(riga, "Sc1"), F(riga, "Sc2"), F(riga, "Sc3"), F(riga, "Sc4")};
    dati.aliquota = I(riga, "Aliquota");
    dati.omaggio = riga.FieldByName(QStringLiteral("Omaggio")).AsString() == QLatin1String("S");
    const ImportiRiga importi = CalcolaRiga(dati, ivaCompresa, m_contesto.ArrotondaImporti, Decimali());
    Set(riga, "TotaleQuantita", importi.totaleQuantita);
    Set(riga, "PesoLordo", importi.pesoLordo);
    Set(riga, "ImportoIE", importi.importoIE);
    Set(riga, "ImportoIC", importi.importoIC);
    Set(riga, "Finito", importi.finito);

    const QString interno = riga.FieldByName(QStringLiteral("Interno")).AsString();
    Set(riga, "Gruppo", articolo > 0 ? Gruppo(articolo) : QString());
    const QString ean = articolo > 0 ? Ean(articolo) : QString();
    // An article without a bar code shows the internal code instead, so the field is empty only
    // when both are.
    Set(riga, "Ean", ean.isEmpty() ? interno : ean);

    QString codForn = interno;
    if (m_contesto.SoggettoDocumento == QLatin1String("Fornitori")) {
        // The supplier is that of the header's current row, so Table1 must be open and on the
        // document. If it is closed or has no supplier, the internal code stays.
        const int fornitore = Table1->Active() ? I(*Table1, "Codice") : 0;
        if (fornitore > 0)
            codForn = CodiceFornitore(articolo, fornitore,
                                      riga.FieldByName(QStringLiteral("Prodotto")).AsString(), interno);
    }
    Set(riga, "CodForn", codForn);
}

void BufferDocumento::Table3CalcFields(db::Dataset &iva)
{
    const db::Field &codice = iva.FieldByName(QStringLiteral("Cod_Iva"));
    if (codice.IsNull()) return;
    // Set before the search, so a row whose code is not in the IVA table still has a zero here;
    // its other calculated fields are not set.
    Set(iva, "ImponibileOmaggio", 0.0);
    const QVariant trovato = Iva->Lookup(QStringLiteral("COD_IVA"), codice.AsInteger(),
                                         QStringLiteral("DES_IVA;ID_IVA;ALI_IVA;OMAGGIO"));
    if (trovato.isNull()) return;
    const QVariantList valori = trovato.toList();
    bool intero = false;
    // The rate is read as text and must be a whole number: "22" gives 22, while an empty or
    // non-numeric text counts as rate 0.
    const int aliquota = valori.value(2).toString().trimmed().toInt(&intero);
    Set(iva, "Descrizione", valori.value(0).toString());
    Set(iva, "IdIva", valori.value(1).toString());
    Set(iva, "Iva", intero ? aliquota : 0);
    const ImpostaRiepilogo r =
        CalcolaRiepilogo(F(iva, "Imponibile"), intero ? aliquota : 0, m_contesto.PrezziIvaCompresa,
                         m_contesto.ArrotondaImporti, app::Setting(QStringLiteral("LeggeIva")), Decimali(),
                         valori.value(3).toString() == QLatin1String("S"));
    Set(iva, "Imposta", r.imposta);
    Set(iva, "ImponibileNetto", r.imponibileNetto);
    Set(iva, "ImponibileOmaggio", r.imponibileOmaggio);
}

void BufferDocumento::Table5CalcFields(db::Dataset &movimento)
{
    // A row without this code is no posting, and its amount is left unset.
    if (movimento.FieldByName(QStringLiteral("Cod_Mas")).IsNull()) return;
    Set(movimento, "Movimento",
        CalcolaMovimento(F(movimento, "Importo"), I(movimento, "Aliquota"), I(movimento, "Perc"),
                         m_contesto.PrezziIvaCompresa, m_contesto.ArrotondaImporti));
}

// Empty results are stored too, so a carrier that is not found is asked for once. As in the other
// look-ups here, a change made in the database meanwhile is not seen until a new buffer is
// created.
QString BufferDocumento::PartitaIvaVettore(int vettore)
{
    if (vettore == 0) return QString();
    auto found = m_vettori.find(vettore);
    if (found != m_vettori.end()) return *found;
    const QString partitaIva =
        m_main->SelectValue(QStringLiteral("SELECT PART_IVA FROM FORNITORI WHERE COD_CLI = ?"), {vettore})
            .toString();
    m_vettori.insert(vettore, partitaIva);
    return partitaIva;
}

QPair<QString, QString> BufferDocumento::Estesa(int articolo)
{
    auto found = m_estese.find(articolo);
    if (found != m_estese.end()) return *found;
    QSqlQuery query =
        m_main->Run(QStringLiteral("SELECT ESTESA, SCIENTIFICA FROM ARTICOLI WHERE COD_ART = ?"), {articolo});
    QPair<QString, QString> valori;
    // The flag is trimmed because the caller compares it with exactly "S", and a padded column
    // would fail. An article that is not found leaves both texts empty, which reads as no extended
    // description.
    if (db::Avanti(query)) valori = {query.value(0).toString().trimmed(), query.value(1).toString()};
    m_estese.insert(articolo, valori);
    return valori;
}

QString BufferDocumento::Ean(int articolo)
{
    auto found = m_ean.find(articolo);
    if (found != m_ean.end()) return *found;
    QSqlQuery query =
        m_main->Run(QStringLiteral("EXECUTE PROCEDURE CODICEBARRE(?, ?)"), {articolo, QStringLiteral("EAN")});
    const QString ean = db::Avanti(query) ? query.value(0).toString() : QString();
    m_ean.insert(articolo, ean);
    return ean;
}

QString BufferDocumento::Gruppo(int articolo)
{
    auto found = m_gruppi.find(articolo);
    if (found != m_gruppi.end()) return *found;
    const QString gruppo = Dati->CodiceGruppo(articolo, QStringLiteral("Gruppo"));
    m_gruppi.insert(articolo, gruppo);
    return gruppo;
}

// Chooses the supplier's code for an article in one of two ways, by the StampaDigit setting. Each
// way has its own hash, because the first depends on the article alone and the second on article
// and supplier.
QString BufferDocumento::CodiceFornitore(int articolo, int fornitore, const QString &prodotto,
                                         const QString &interno)
{
    // Here the first code in COD_ALT order is returned, whichever supplier it belongs to, and an
    // empty one is returned as it is: fornitore, prodotto and interno play no part.
    if (app::Setting(QStringLiteral("StampaDigit")) == QLatin1String("S")) {
        auto found = m_primoCodice.find(articolo);
        if (found == m_primoCodice.end()) {
            QSqlQuery query = m_main->Run(
                QStringLiteral("SELECT FIRST 1 ID_FOR FROM LISTFOR WHERE COD_ART = ? ORDER BY COD_ALT"),
                {articolo});
            found = m_primoCodice.insert(articolo, db::Avanti(query) ? query.value(0).toString() : QString());
        }
        return *found;
    }
    const QPair<int, int> chiave{articolo, fornitore};
    auto found = m_codiciFornitore.find(chiave);
    if (found == m_codiciFornitore.end()) {
        QStringList codici;
        // The newest change comes first, so the first entry of the list is the current code. The
        // whole list is kept because the line may carry an older one.
        QSqlQuery query = m_main->Run(
            QStringLiteral(
                "SELECT ID_FOR FROM LISTFOR WHERE COD_ART = ? AND COD_FOR = ? ORDER BY ULTVAR DESC"),
            {articolo, fornitore});
        while (db::Avanti(query))
            codici << query.value(0).toString();
        found = m_codiciFornitore.insert(chiave, codici);
    }
    // The code on the line wins if the supplier has it. With the list A7, B2, a line with B2
    // prints B2 and a line with C9 prints A7.
    if (!prodotto.isEmpty() && found->contains(prodotto)) return prodotto;
    // Just the newest code is tried: if it is empty, the internal code is used even when older
    // ones are filled.
    if (!found->isEmpty() && !found->first().isEmpty()) return found->first();
    return interno;
}

} // namespace printing
