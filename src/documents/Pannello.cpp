/*
 * Chooses what the panel beside the document lines shows, runs its stock and price-history
 * queries, and works out warning icons and markups for a line. ScegliFaccia picks the face;
 * ApriGiacenze or ApriStoria then loads it, reusing the open result while its key is unchanged.
 * While history rows are read, CalcolaStoria fills their calculated fields in the document
 * currency, so divisaDocumento and the two formats must be set before ApriStoria. PrendiStoria
 * carries the current history row into the document line. The icon and markup functions keep no
 * state; much of their arithmetic runs on amounts multiplied by 10000, made by Scala.
 */
#include "documents/Pannello.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "documents/Letture.h"
#include "platform/core/Money.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <cmath>

namespace documents {

namespace {

const QString kSqlGiacenze = QStringLiteral("SELECT DISTINCT D.NUM_MAG,D.MAGAZZINO,G.GIA FROM GIALIS(:Cod) G,"
                                            "DEPOSITI D WHERE D.NUM_MAG=G.RIF ORDER BY NUM_MAG");

// Compares whole names without regard to case, so "unitarioie" matches "UnitarioIE" but "Unitario"
// does not.
bool Tra(const QString &campo, std::initializer_list<const char *> nomi)
{
    for (const char *nome : nomi)
        if (campo.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0) return true;
    return false;
}

double Arrotonda(double valore)
{
    return app::RoundHalfAwayFromZero(valore, 0);
}

} // namespace

// --- Panel ---------------------------------------------------------------------------------------

FacciaPannello ScegliFaccia(const StatoPannello &s)
{
    // These conditions come first because they hide the panel whatever the column; a line with
    // article 0 has nothing to look up.
    if (s.bloccaDistinta || !s.calcoloAutomatico || s.codiceArticolo == 0) return FacciaPannello::Nascosta;
    if (s.pannelloGiacenze &&
        Tra(s.colonna, {"Colli", "Confezione", "ColliOmaggio", "ConfezioneOmaggio", "TotaleQuantita"}))
        return FacciaPannello::Giacenze;
    if (s.pannelloPrezzi && Tra(s.colonna, {"UnitarioIE", "UnitarioIC"})) return FacciaPannello::Prezzi;
    return FacciaPannello::Nascosta;
}

QString CausaleStoria(const QString &causaleMag, const QString &modello, const QString &modelloOrd,
                      const QString &modelloImp)
{
    const QString m = modello.trimmed();
    // An empty model must match neither setting: an unset setting is empty too, and without this
    // test the two blanks would count as equal. When both settings name the same model, the
    // purchase side wins.
    if (!m.isEmpty() && m == modelloOrd.trimmed()) return QStringLiteral("Acquisto");
    if (!m.isEmpty() && m == modelloImp.trimmed()) return QStringLiteral("Vendita");
    return causaleMag;
}

QStringList SqlStoria(bool vendita, int maxMovimenti)
{
    // Both procedures take the same three parameter names, so ApriStoria binds them the same way
    // for either. A limit of 20 gives the second line "rows 20"; 99 leaves that line empty and the
    // result unlimited.
    return {vendita ? QStringLiteral("select * from riccliart(:Cau,:Prod,:Forn)")
                    : QStringLiteral("select * from ricforart(:Cau,:Prod,:Forn)"),
            maxMovimenti == 99 ? QString() : QStringLiteral("rows ") + QString::number(maxMovimenti)};
}

// Works in ten-thousandths and rounds after the gross amount and again after the discounts. Price
// 10, quantity 12 with 2 free and one discount of 10: 10 x 10 paid pieces give 1000000, less 10%
// 900000, and over 12 pieces the net is 7.5. The discounts are applied one after the other, so 10
// and 10 take off 19%, not 20%.
double NettoStoria(double prezzo, double quantita, double omaggio, const double sconti[4],
                   double valoreOmaggio)
{
    if (quantita == 0) return 0;
    double n = Arrotonda(prezzo * (quantita - omaggio) * 10000);
    for (int i = 0; i < 4; ++i)
        n = n * (100 - sconti[i]) / 100;
    n = Arrotonda(n);
    n -= Arrotonda(valoreOmaggio * 10000);
    return n / quantita / 10000;
}

PannelloRighe::PannelloRighe(db::Database &main, QObject *parent)
{
    m_giacenze = new db::Query(&main, kSqlGiacenze, parent);
    m_storia = new db::Query(&main, parent);
    // ApriStoria puts its own text in place before it opens the query, so the arguments here do
    // not decide what the panel shows.
    m_storia->SetSQL(SqlStoria(true, 99));
    using db::FieldType;
    for (const char *name :
         {"QtaVenduta", "AcquistoIE", "AcquistoIC", "OmaggioIE", "OmaggioIC", "NettoIE", "NettoIC"})
        m_storia->AddCalcField(QLatin1String(name), FieldType::Float);
    // The handler holds a pointer to this object, which must therefore stay alive and in place as
    // long as the query can calculate rows.
    m_storia->OnCalcFields = [this](db::Dataset &) { CalcolaStoria(); };
}

// Runs for the history row being calculated. Amounts and quantity are taken without sign, so a
// movement stored as negative shows the same figures as a positive one.
void PannelloRighe::CalcolaStoria()
{
    db::Query &q = *m_storia;
    const auto valore = [&q](const char *name) { return q.FieldByName(QLatin1String(name)).AsFloat(); };
    const double quantita = valore("QUANTITA");
    // A row without quantity keeps its figures empty.
    if (quantita == 0) return;
    const QString divisa = q.FieldByName(QStringLiteral("DIVISA")).AsString().trimmed();
    const auto converti = [&](const char *name, const QString &formato) {
        const double importo = std::fabs(valore(name));
        // A row without a currency counts as being in the document's own; just a different
        // currency goes through Cambia2, with the format of its price kind.
        if (divisa.isEmpty() || divisa == divisaDocumento) return importo;
        return Dati->Cambia2(divisa, divisaDocumento, importo, formato);
    };
    const double qta = std::fabs(quantita);
    const double acquistoIE = converti("VALOREIE", formatoIE);
    const double acquistoIC = converti("VALOREIC", formatoIC);
    const double omaggioIE = converti("VALOREOMAGGIOIE", formatoIE);
    const double omaggioIC = converti("VALOREOMAGGIOIC", formatoIC);
    const double sconti[4] = {valore("SC1"), valore("SC2"), valore("SC3"), valore("SC4")};
    const double omaggio = valore("OMAGGIO");
    q.FieldByName(QStringLiteral("QtaVenduta")).SetAsFloat(qta);
    q.FieldByName(QStringLiteral("AcquistoIE")).SetAsFloat(acquistoIE);
    q.FieldByName(QStringLiteral("AcquistoIC")).SetAsFloat(acquistoIC);
    q.FieldByName(QStringLiteral("OmaggioIE")).SetAsFloat(omaggioIE);
    q.FieldByName(QStringLiteral("OmaggioIC")).SetAsFloat(omaggioIC);
    q.FieldByName(QStringLiteral("NettoIE"))
        .SetAsFloat(NettoStoria(acquistoIE, qta, omaggio, sconti, omaggioIE));
    q.FieldByName(QStringLiteral("NettoIC"))
        .SetAsFloat(NettoStoria(acquistoIC, qta, omaggio, sconti, omaggioIC));
}

bool PannelloRighe::ApriGiacenze(int articolo)
{
    // A closed query is run again even for the same article, which is how Dimentica forces a fresh
    // reading.
    if (!m_giacenze->Active() || articolo != m_articoloGiacenze) {
        m_giacenze->Close();
        m_giacenze->ParamByName(QStringLiteral("Cod")).SetAsInteger(articolo);
        m_articoloGiacenze = articolo;
        m_giacenze->Open();
    }
    return !m_giacenze->IsEmpty();
}

bool PannelloRighe::ApriStoria(bool vendita, int maxMovimenti, const QString &causale, int articolo,
                               int soggetto)
{
    // The causale and the row limit are not compared: a new value for either takes effect at the
    // next real run, which Dimentica brings about.
    if (m_storiaAperta && m_storia->Active() && articolo == m_articoloStoria &&
        soggetto == m_soggettoStoria && vendita == m_venditaStoria)
        return !m_storia->IsEmpty();
    m_storia->Close();
    // The text can change procedure or limit, so it is rebuilt before the parameters are bound to
    // it.
    m_storia->SetSQL(SqlStoria(vendita, maxMovimenti));
    m_storia->ParamByName(QStringLiteral("Cau")).SetValue(causale);
    m_storia->ParamByName(QStringLiteral("Prod")).SetAsInteger(articolo);
    m_storia->ParamByName(QStringLiteral("Forn")).SetAsInteger(soggetto);
    m_articoloStoria = articolo;
    m_soggettoStoria = soggetto;
    m_venditaStoria = vendita;
    m_storiaAperta = true;
    m_storia->Open();
    return !m_storia->IsEmpty();
}

void PannelloRighe::Dimentica()
{
    // Clearing the flag is enough to make ApriStoria read again; the remembered article and
    // subject can stay.
    m_storiaAperta = false;
    m_giacenze->Close();
    m_storia->Close();
}

bool PannelloRighe::PrendiStoria(db::Table &righe) const
{
    if (!m_storia->Active() || m_storia->IsEmpty() || !righe.Active() || righe.IsEmpty()) return false;
    const auto da = [this](const char *name) { return m_storia->FieldByName(QLatin1String(name)).Value(); };
    // A line already being edited or inserted keeps its pending changes, and the values below join
    // them.
    if (righe.State() == db::DataSetState::Browse) righe.Edit();
    const auto metti = [&righe](const char *name, const QVariant &value) {
        righe.FieldByName(QLatin1String(name)).SetAsFloat(value.toDouble());
    };
    // The gross price travels with its four discounts, not the net figure, which would count the
    // discounts twice. Empty values are written as 0.
    metti("UnitarioIE", da("AcquistoIE"));
    metti("UnitarioIC", da("AcquistoIC"));
    metti("Sc1", da("SC1"));
    metti("Sc2", da("SC2"));
    metti("Sc3", da("SC3"));
    metti("Sc4", da("SC4"));
    metti("ValoreOmaggioIE", da("OmaggioIE"));
    metti("ValoreOmaggioIC", da("OmaggioIC"));
    righe.Post();
    return true;
}

// --- Icons ---------------------------------------------------------------------------------------

ColonnaIcone TipoColonnaIcone(const QString &campo)
{
    if (Tra(campo, {"UnitarioIE", "UnitarioIC"})) return ColonnaIcone::Prezzo;
    if (Tra(campo, {"Descrizione"})) return ColonnaIcone::Descrizione;
    if (Tra(campo, {"Interno", "Prodotto"})) return ColonnaIcone::Codice;
    return ColonnaIcone::Altra;
}

// Builds the flags by column, so one cell can carry several icons at once. A column of kind Altra
// meets none of the conditions and returns 0. The price checks need a positive quantity because
// the unit price is the amount divided by it.
unsigned IconeCella(const DocumentoIcone &d, const RigaIcone &r, ColonnaIcone colonna)
{
    unsigned icone = 0;
    const Tolleranza &t = d.tolleranza;
    if (d.avvisi && colonna == ColonnaIcone::Prezzo && r.totaleQuantita > 0) {
        if (d.causaleMag == QLatin1String("Acquisto")) {
            // A document dated before the last purchase is not compared with it; a last purchase
            // without a date is.
            if (r.ultimoPrezzo != 0 && (!r.ultimaData.isValid() || !(d.data < r.ultimaData))) {
                const double ultimo = double(Scala(r.ultimoPrezzo));
                const double netto = double(Scala(r.importoIE / r.totaleQuantita));
                // Both are scaled: an amount tolerance compares in currency units again.
                const double aumento =
                    t.assoluta ? (netto - ultimo) / 10000 : (netto - ultimo) * 100 / ultimo;
                const double calo = t.assoluta ? (ultimo - netto) / 10000 : (ultimo - netto) * 100 / ultimo;
                // The limit itself raises no icon. Last price 10, net 10.6 and a tolerance of 5
                // percent: the rise is 6, so the flag is set; at 10.5 it is not.
                if (aumento > t.valore) icone |= IconaAumento;
                if (calo > t.valore) icone |= IconaDiminuzione;
            }
            if (d.soggettoGruppo && r.ufficiale > 0 && r.unitarioIE != 0) {
                const double scarto = t.assoluta ? std::fabs(r.unitarioIE - r.ufficiale)
                                                 : std::fabs(r.unitarioIE - r.ufficiale) * 100 / r.unitarioIE;
                if (scarto > t.valore) icone |= IconaUfficiale;
            }
        } else if (d.causaleMag == QLatin1String("Vendita")) {
            // Sales ignore the tolerance: any unit amount below the last price is flagged.
            if (r.importoIE / r.totaleQuantita < r.ultimoPrezzo) icone |= IconaAumento;
        }
    }
    // Zero and negative stock both count as none; text lines, with article 0, are left out.
    if (d.avvisi && colonna == ColonnaIcone::Descrizione && r.codiceArticolo != 0 && !(r.giacenza > 0))
        icone |= IconaGiacenza;
    if (colonna == ColonnaIcone::Codice && r.info) icone |= IconaInformazioni;
    return icone;
}

// --- Profitability -------------------------------------------------------------------------------

qint64 Scala(double valore)
{
    return qint64(app::RoundHalfAwayFromZero(valore * 10000, 0));
}

// An amount of 100 for 4 pieces is 250000 scaled; discounts of 10 and 5 bring it to 213750, which
// is 21.375.
qint64 PrezzoVenditaNetto(double importoIE, double totaleQuantita, double sc1, double sc2)
{
    if (totaleQuantita == 0) return 0;
    const double unitario = double(Scala(importoIE / totaleQuantita));
    return qint64(Arrotonda(unitario * (1 - sc1 / 100) * (1 - sc2 / 100)));
}

// Markup is on the cost, not on the sale price. Sale 150000 over cost 100000 gives 500000, that is
// 50%. With expenses of 50000 (5%) the cost becomes 105000 and the markup 428571, about 42.86%.
void CalcolaRicarichi(Redditivita &r)
{
    const auto ricarico = [](qint64 vendita, double costo) -> qint64 {
        if (costo == 0) return 0;
        return qint64(Arrotonda((double(vendita) - costo) * 100 * 10000 / costo));
    };
    const double spese = 1 + double(r.speseAccessorie) / 10000 / 100;
    r.ricaricoUltimo = ricarico(r.prezzoVendita, double(r.costoUltimo));
    r.ricaricoScorte = ricarico(r.prezzoVendita, double(r.costoScorte));
    r.ricaricoSpeseUltimo = ricarico(r.prezzoVendita, double(r.costoUltimo) * spese);
    r.ricaricoSpeseScorte = ricarico(r.prezzoVendita, double(r.costoScorte) * spese);
}

void CostiAcquisto(db::Database &main, int articolo, double quantita, Redditivita &r)
{
    const auto row = LeggiRiga(main, QStringLiteral("execute procedure acquisti(?, ?, ?)"),
                               {articolo, quantita, QDate::currentDate()});
    // Without a row the costs in r stay as they were; a zero QUA likewise leaves the stock cost
    // untouched.
    if (!row) return;
    r.costoUltimo = Scala(std::fabs(row->value(QStringLiteral("ULT")).toDouble()));
    const double qua = row->value(QStringLiteral("QUA")).toDouble();
    if (qua != 0) r.costoScorte = Scala(std::fabs(row->value(QStringLiteral("LIFO")).toDouble() / qua));
}

// Returned unscaled, while CalcolaRicarichi expects the field multiplied by 10000, so the value
// has to pass through Scala first.
double SpeseAccessorie(db::Database &main, int articolo)
{
    return main.SelectValue(QStringLiteral("select spese from articoli where cod_art=?"), {articolo})
        .toDouble();
}

} // namespace documents
