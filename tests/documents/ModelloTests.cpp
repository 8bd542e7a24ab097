// Models: what a model's switches make of the document form, the confirmation checks of the
// model editor and the layout each model prints with.

#include "DocumentFixture.h"

#include "app/ModelliStampa.h"
#include "documents/Modello.h"
#include "documents/RegoleModelli.h"
#include "platform/db/Dataset.h"

using documents::AspettoDocumento;
using documents::ComponiAspetto;
using documents::Contesto;
using documents::Modello;

namespace {

// Builds a model as if read from its record: every name in `on` becomes a column holding "S", and
// `values` carries the columns that hold text or numbers. A switch that is not listed is absent
// from the hash, not "N", so the tests also cover how `DaValori` treats missing columns.
Modello Switches(std::initializer_list<const char *> on, QHash<QString, QVariant> values = {})
{
    // `insert` replaces an existing key, so a name given both here and in `values` ends up as "S".
    for (const char *name : on)
        values.insert(QLatin1String(name), QStringLiteral("S"));
    // The code column depends on this text, so it gets a default only when the test has not chosen
    // one. The supplier codes case passes "Codice Prodotto" and gets the field `Prodotto` where
    // the others get `Interno`.
    if (!values.contains(QStringLiteral("COLONNACODICE")))
        values.insert(QStringLiteral("COLONNACODICE"), QStringLiteral("Codice Interno"));
    return Modello::DaValori(values);
}

// Returns a default context with one member changed. The value has its own template type, separate
// from the member's, so that `decimaliPrezzo` can be given the number 4 in one check and the text
// "x" in another.
template <class T, class V> Contesto With(T Contesto::*member, const V &value)
{
    Contesto context;
    context.*member = value;
    return context;
}

// "field:title" of each column, in order.
QString Columns(const AspettoDocumento &a)
{
    // Joining field and title into one string lets a single comparison catch a missing, extra,
    // renamed or misplaced column.
    QStringList list;
    for (const documents::ColonnaGriglia &c : a.colonne)
        list << c.campo + QLatin1Char(':') + c.titolo;
    return list.join(QLatin1Char(' '));
}

// Each case composes the form from a model and a context and compares the whole column list, so a
// change to one column's title or position shows up in every case that has that column.
TEST(ModelloTest, SwitchesMakeTheGridColumnsAndTheirFields)
{
    // The other contexts are copies of this one and change only what their case is about; a field
    // that all of them need must be set before the copies are made.
    Contesto sale;
    sale.divisa = sale.divisaDocumento = QStringLiteral("EUR");
    sale.divisa2 = QStringLiteral("ITL");
    // The model used with this context has no IVACOMPRESA, yet the prices must come out with VAT:
    // the choice held in the context overrides the model's.
    Contesto purchaseWithVat = sale;
    purchaseWithVat.acquisto = true;
    purchaseWithVat.forzaVisualizzazione = true;
    purchaseWithVat.acqConIva = true;
    // The document is in USD while `divisa` is EUR, so the extra price column is titled "Prezzo
    // EUR". In the next context the document is already in EUR and the column takes the title of
    // `divisa2`, "Prezzo ITL".
    Contesto foreign = sale;
    foreign.prezzoDivisa2 = true;
    foreign.divisaDocumento = QStringLiteral("USD");
    Contesto secondCurrency = sale;
    secondCurrency.prezzoDivisa2 = true;

    // The columns of a model with no switches. Some cases derive their list from it by text
    // replacement: "IE:" occurs in both `UnitarioIE:` and `ImportoIE:`, so one replace turns both
    // into their IC fields, and "Prezzo " occurs once, which puts `Divisa2` right after the unit
    // price.
    const QString base = QStringLiteral("Interno:Codice Descrizione:Descrizione Prodotto Um:UM Colli:Colli "
                                        "Confezione:Confez. TotaleQuantita:Tot. Qnt. UnitarioIE:Prezzo "
                                        "ImportoIE:Importi CIva:Iva");
    // COLONNACOLLI alone adds the two free goods columns. Together with TOTALIQUANTITA the package
    // columns and the total disappear, and `Confezione` and `ConfezioneOmaggio` stay under the
    // titles "Quantità" and "Omaggio".
    const struct {
        const char *name;
        Modello model;
        Contesto context;
        QString columns;
    } cases[] = {
        {"no switches", Switches({}), sale, base},
        {"total quantity with free goods", Switches({"TOTALIQUANTITA", "COLONNACOLLI"}), sale,
         QStringLiteral("Interno:Codice Descrizione:Descrizione Prodotto Um:UM Confezione:Quantità "
                        "ConfezioneOmaggio:Omaggio UnitarioIE:Prezzo ImportoIE:Importi CIva:Iva")},
        {"free goods", Switches({"COLONNACOLLI"}), sale,
         QStringLiteral(
             "Interno:Codice Descrizione:Descrizione Prodotto Um:UM Colli:Colli Confezione:Confez. "
             "ColliOmaggio:Omag ConfezioneOmaggio:Confez. TotaleQuantita:Tot. Qnt. UnitarioIE:Prezzo "
             "ImportoIE:Importi CIva:Iva")},
        {"prices with VAT, supplier codes",
         Switches({"IVACOMPRESA", "RAEE"}, {{"COLONNACODICE", "Codice Prodotto"}}), sale,
         QStringLiteral(
             "Prodotto:Codice Descrizione:Descrizione Prodotto Um:UM Colli:Colli Confezione:Confez. "
             "TotaleQuantita:Tot. Qnt. UnitarioIC:Prezzo ImportoIC:Importi CIva:Iva RaeeIC:Raee")},
        {"the workstation's VAT choice wins", Switches({}), purchaseWithVat,
         QString(base).replace(QLatin1String("IE:"), QLatin1String("IC:"))},
        {"every optional column",
         Switches({"COLONNASCONTO1", "COLONNASCONTO2", "COLONNASCONTO3", "COLONNASCONTO4",
                   "COLONNASCONTOVALORE", "COLONNAPROVPERC", "COLONNAPROVVALORE", "COLONNACAUZIONE",
                   "COLONNAINCASSICAUZIONE", "COLONNACAUSALE", "COLONNAREPARTO", "IMPOSTAMAGAZZINO",
                   "NUOVICODICI", "IMBALLO", "FINITO", "SPESE"}),
         sale,
         QStringLiteral(
             "Interno:Codice Descrizione:Descrizione Prodotto Um:UM Colli:Colli Confezione:Confez. "
             "TotaleQuantita:Tot. Qnt. UnitarioIE:Prezzo Sc1:Sc1% Sc2:Sc2% Sc3:Sc3% Sc4:Sc4% "
             "ValoreOmaggioIE:Sconto ImportoIE:Importi CIva:Iva Provv:Prv.% Extra:Extra "
             "Cauzione:Cauz. Unit. Incassi:Pagam.Cauz. Causale:Causale Reparto:Reparto Rif:Magazzino "
             "Nuovo:Nuovo Codice Imb:Imb Finito:Finito Spese:% Spe")},
        {"second currency, foreign document", Switches({}), foreign,
         QString(base).replace(QLatin1String("Prezzo "), QLatin1String("Prezzo Divisa2:Prezzo EUR "))},
        {"second currency", Switches({}), secondCurrency,
         QString(base).replace(QLatin1String("Prezzo "), QLatin1String("Prezzo Divisa2:Prezzo ITL "))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Columns(ComponiAspetto(c.model, c.context)), c.columns) << c.name;
}

// Compares a model without switches against one with many, so that each flag is seen in both
// states where it matters.
TEST(ModelloTest, SwitchesShowPagesAndFields)
{
    const Contesto context;
    const AspettoDocumento none = ComponiAspetto(Switches({}), context);
    EXPECT_FALSE(none.intestazione || none.coda || none.scadenze || none.trasporto || none.numerazione ||
                 none.provvigioni || none.ivaSospesa || none.richiamaDocumenti || none.bonifico);
    EXPECT_TRUE(none.paginaDistinta); // no header page: the lines
    EXPECT_EQ(none.larghezza, 770);
    // LISTINO and MAXMOV are absent from this model, so these are the fallbacks; the full model
    // below replaces them with 3 and 12.
    EXPECT_EQ(none.listino, 1);
    EXPECT_EQ(none.maxMovimenti, 99);
    EXPECT_TRUE(none.costoDaAcquisti);

    // The text and number columns go in the second argument because `Switches` writes "S" for
    // every name in the first.
    const AspettoDocumento full = ComponiAspetto(
        Switches({"INTESTAZIONE", "TOTALI", "SCADENZE", "CODA", "NUMERAZIONE", "CALCOLAPROVVIGIONI",
                  "REGISTRACONTABILI", "RICHIAMADOCUMENTI", "RICHIAMAORDINI", "FINESTRADOPPIA",
                  "ABILITASPESE2", "ABILITABONIFICO1", "ABILITAAVVISI", "COLONNACAUZIONE", "COLONNAREPARTO"},
                 {{"SPESE2", "Incasso"},
                  {"BONIFICO1", "Abbuono"},
                  {"LISTINO", 3},
                  {"MAXMOV", 12},
                  {"CIFREDECIMALI", 3}}),
        With(&Contesto::modificaReparto, true));
    EXPECT_TRUE(full.intestazione && full.coda && full.scadenze && full.trasporto && full.numerazione &&
                full.provvigioni && full.ivaSospesa && full.richiamaDocumenti && full.richiamaOrdini);
    // The counterpart of the check above: once the header page is shown, the form no longer starts
    // on the lines.
    EXPECT_FALSE(full.paginaDistinta);
    EXPECT_EQ(full.larghezza, 970);
    // The arrays count from 0 and the columns from 1: ABILITASPESE2 and SPESE2 land at index 1,
    // and index 0 stays hidden because ABILITASPESE1 is not on.
    EXPECT_FALSE(full.spesaVisibile[0]);
    EXPECT_TRUE(full.spesaVisibile[1]);
    EXPECT_EQ(full.spese[1], QStringLiteral("Incasso"));
    EXPECT_TRUE(full.bonifico);
    EXPECT_EQ(full.titoloBonifico, QStringLiteral("Abbuono"));
    EXPECT_TRUE(full.cauzioni && full.gestioneCauzioni);
    EXPECT_FALSE(full.costoDaAcquisti);
    EXPECT_TRUE(full.repartoModificabile);
    EXPECT_EQ(full.listino, 3);
    EXPECT_EQ(full.maxMovimenti, 12);
    EXPECT_EQ(full.decimaliPrezzo, 3);

    // Price decimals: the model's, else the settings', else none.
    EXPECT_EQ(ComponiAspetto(Switches({}), With(&Contesto::decimaliPrezzo, 4)).decimaliPrezzo, 4);
    // A model that says 0 decimals still wins over the settings' 4, so the choice depends on
    // whether the column has a value and not on its being above zero.
    EXPECT_EQ(ComponiAspetto(Switches({}, {{"CIFREDECIMALI", 0}}), With(&Contesto::decimaliPrezzo, 4))
                  .decimaliPrezzo,
              0);
    // A setting that is not a number counts as no setting and gives 0.
    EXPECT_EQ(
        ComponiAspetto(Switches({}), With(&Contesto::decimaliPrezzo, QStringLiteral("x"))).decimaliPrezzo, 0);
}

// An unknown layout name is treated like "Standard", and an empty orientation like "Verticale":
// "Sconosciuto" with "Orizzontale" gives 64, and two empty texts give 63.
TEST(ModelloTest, PrintLayoutsMapToReportCodes)
{
    const struct {
        const char *modulo, *orientamento;
        int code;
    } cases[] = {{"Standard", "Verticale", 63},
                 {"Standard", "Orizzontale", 64},
                 {"", "", 63},
                 {"Sconosciuto", "Orizzontale", 64},
                 {"Modello1", "Orizzontale", 104},
                 {"Modello2", "", 118},
                 {"Modello3", "", 133},
                 {"Modello4", "", 140},
                 {"Prestazione", "", 62},
                 {"Ordine", "", 50},
                 {"Ricevuta", "", 150},
                 {"RCH KP3002", "", 159}};
    for (const auto &c : cases)
        EXPECT_EQ(app::CodiceReportModello(QLatin1String(c.modulo), QLatin1String(c.orientamento)), c.code)
            << c.modulo << " " << c.orientamento;
}

class RegoleModelliTest : public test::DocumentTest {};

TEST_F(RegoleModelliTest, TheSixChecksInOrder)
{
    db::Table modelli(m_dati->Database2, QStringLiteral("MODELLI"));
    // Must be set before the first `Append`, since it fills each new record with the starting
    // values that the cases then change.
    modelli.OnNewRecord = [](db::Dataset &ds) { documents::ValoriNuovoModello(ds); };
    modelli.Open();
    const QString ok;
    // The expense cases show that all three parameters are required: expense 1 has its VAT and
    // taxable account but no tax account and is refused, while expense 3 has all three and passes.
    // The last case breaks two rules and must report the numbering, which is checked before the
    // allowance.
    const struct {
        const char *name;
        QVariantHash values;
        QString message;
    } cases[] = {
        {"defaults", {}, ok},
        {"numbered without series",
         {{"NUMERAZIONE", "S"}, {"PUNTATORE", "Fattura"}},
         QStringLiteral("Indicare puntatore e serie per questo modello.")},
        {"numbered", {{"NUMERAZIONE", "S"}, {"PUNTATORE", "Fattura"}, {"SERIE", "A"}}, ok},
        {"posted without accounts",
         {{"REGISTRACONTABILI", "S"}, {"IMPONIBILE", 101}},
         QStringLiteral("Completare sottoconti standard per questo modello.")},
        {"not posted, no accounts", {{"REGISTRACONTABILI", "N"}}, ok},
        {"expense 1",
         {{"ABILITASPESE1", "S"}, {"IVASPESE1", 1}, {"IMPONIBILESPESE1", 101}},
         QStringLiteral("Completare i parametri per la voce spesa 1 di questo modello.")},
        {"expense 2",
         {{"ABILITASPESE2", "S"}},
         QStringLiteral("Completare i parametri per la voce spesa 2 di questo modello.")},
        {"expense 3 complete",
         {{"ABILITASPESE3", "S"}, {"IVASPESE3", 1}, {"IMPONIBILESPESE3", 1}, {"IMPOSTASPESE3", 2}},
         ok},
        {"allowance",
         {{"ABILITABONIFICO1", "S"}},
         QStringLiteral("Completare i parametri per la voce bonifico di questo modello.")},
        {"first failure wins",
         {{"NUMERAZIONE", "S"}, {"ABILITABONIFICO1", "S"}},
         QStringLiteral("Indicare puntatore e serie per questo modello.")},
    };
    for (const auto &c : cases) {
        modelli.Append();
        // A hash has no fixed order, so a case must not depend on one column being written before
        // another.
        for (auto it = c.values.begin(); it != c.values.end(); ++it)
            modelli.FieldByName(it.key()).SetValue(it.value());
        // The check reads the record while it is still being inserted; nothing has been posted at
        // this point.
        EXPECT_EQ(documents::ControllaModello(modelli), c.message) << c.name;
        // Dropping the record keeps the table empty and makes the next case start from the
        // defaults again.
        modelli.Cancel();
    }
    // The new model's values.
    modelli.Append();
    for (const auto &[column, value] :
         {std::pair{"MODULO", "Standard"}, std::pair{"ASPETTOESTERIORE", "Cartoni e/o termoretraibili"},
          std::pair{"TRASPORTOMEZZO", "Mittente"}, std::pair{"ORIENTAMENTO", "Verticale"},
          std::pair{"STAMPACODICE", "Codice Interno"}, std::pair{"SPESE3", "Spese 3"},
          std::pair{"RISERVATO", "N"}, std::pair{"TESTAMODELLO", "S"}})
        EXPECT_EQ(modelli.FieldByName(QLatin1String(column)).AsString(), QString::fromUtf8(value)) << column;
    EXPECT_EQ(modelli.FieldByName(QStringLiteral("MARGINEALTO")).AsInteger(), 15);
    // A tax account of 0 is what a new model starts with; the "expense 2" case above turns the
    // expense on over these defaults and is refused.
    EXPECT_EQ(modelli.FieldByName(QStringLiteral("IMPOSTASPESE2")).AsInteger(), 0);
    modelli.Cancel();
}

} // namespace
