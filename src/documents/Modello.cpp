/*
 * Turns one MODELLI row into the settings that a document form works with. A Modello is a snapshot
 * of column values under upper-case names, filled from a query, a dataset row or a plain hash, and
 * read through accessors that treat a missing column as an empty one. ComponiAspetto combines that
 * snapshot with a Contesto and touches no database: it starts from the full template grid and
 * takes columns away. ApplicaTestata writes the model's defaults into a header dataset and relies
 * on the caller's function for the last number used.
 */
#include "documents/Modello.h"

#include "app/Dati.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace documents {

namespace {

// Accepts a value only when its whole trimmed text is an int: " 12 " gives 12, while "12.5", an
// empty text and null are refused. A failed parse may leave 0 in `number`, so the result must be
// tested before the number is used.
bool IsNumber(const QVariant &value, int &number)
{
    if (value.isNull()) return false;
    bool ok = false;
    number = value.toString().trimmed().toInt(&ok);
    return ok;
}

} // namespace

// While the shared dataset is filtered, only a RISERVATO of exactly "N" lets the model through; an
// empty value or a lower-case "n" counts as reserved.
std::optional<Modello> Modello::Leggi(const QString &codice)
{
    const QString chiave = codice.trimmed();
    if (chiave.isEmpty()) return std::nullopt;
    // The one row, read from the company database each time: a model changed in the editor
    // applies at once, without reading the whole list again.
    QSqlQuery riga =
        Dati->Modelli->GetDatabase()->Run(QStringLiteral("SELECT * FROM MODELLI WHERE CODICE = ?"), {chiave});
    if (!db::Avanti(riga)) return std::nullopt;
    Modello modello;
    const QSqlRecord colonne = riga.record();
    // The accessors look a name up exactly as given and the hash is case-sensitive, so the keys
    // are brought to upper case here and callers must ask in upper case.
    for (int i = 0; i < colonne.count(); ++i)
        modello.m_valori.insert(colonne.fieldName(i).toUpper(), riga.value(i));
    // The statement stays prepared for the next model read, once this one is done with.
    riga.finish();
    // Reserved models stay hidden where the shared list hides them.
    if (Dati->Modelli->Filtered() && modello.Testo("RISERVATO") != QLatin1String("N")) return std::nullopt;
    return modello;
}

Modello Modello::DallaRiga(const db::Dataset &modelli)
{
    Modello modello;
    for (int i = 0; i < modelli.FieldCount(); ++i) {
        const db::Field &field = modelli.FieldAt(i);
        // Fields of any other kind are left out, so the accessors see them as empty.
        if (field.Kind() == db::FieldKind::Data)
            modello.m_valori.insert(field.FieldName().toUpper(), field.Value());
    }
    return modello;
}

// Two keys that differ only in case end up as one entry, and which value survives depends on the
// hash's iteration order.
Modello Modello::DaValori(const QHash<QString, QVariant> &valori)
{
    Modello modello;
    for (auto it = valori.begin(); it != valori.end(); ++it)
        modello.m_valori.insert(it.key().toUpper(), it.value());
    return modello;
}

// A null value and a column that does not exist both come back as an empty text, so a misspelt
// name raises no error here or in Si, which builds on this.
QString Modello::Testo(const char *colonna) const
{
    return m_valori.value(QLatin1String(colonna)).toString().trimmed();
}

bool Modello::Si(const char *colonna) const
{
    return Testo(colonna).compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
}

// `vuoto` replaces only what is not a number: with a default of 99, an empty MAXMOV gives 99 but a
// stored 0 stays 0.
int Modello::Intero(const char *colonna, int vuoto) const
{
    int number = 0;
    return IsNumber(m_valori.value(QLatin1String(colonna)), number) ? number : vuoto;
}

// Text that does not convert gives 0 as well, and a text value needs a point as its decimal
// separator.
double Modello::Decimale(const char *colonna) const
{
    return m_valori.value(QLatin1String(colonna)).toDouble();
}

const QList<ColonnaGriglia> &ColonneModello()
{
    static const QList<ColonnaGriglia> columns = [] {
        // The position in this table becomes `indice`, the number by which ComponiAspetto finds a
        // column (0 is Interno, 28 is RaeeIE). Inserting or moving a row shifts those numbers, so
        // the indexes used there would have to change with it.
        const char *fields[][2] = {{"Interno", "Codice"},
                                   {"Descrizione", "Descrizione Prodotto"},
                                   {"Um", "UM"},
                                   {"Colli", "Colli"},
                                   {"Confezione", "Confez."},
                                   {"ColliOmaggio", "Omag"},
                                   {"ConfezioneOmaggio", "Confez."},
                                   {"TotaleQuantita", "Tot. Qnt."},
                                   {"UnitarioIE", "Prezzo"},
                                   {"Divisa2", "Euro"},
                                   {"Sc1", "Sc1%"},
                                   {"Sc2", "Sc2%"},
                                   {"Sc3", "Sc3%"},
                                   {"Sc4", "Sc4%"},
                                   {"ValoreOmaggioIE", "Sconto"},
                                   {"ImportoIE", "Importi"},
                                   {"CIva", "Iva"},
                                   {"Provv", "Prv.%"},
                                   {"Extra", "Extra"},
                                   {"Cauzione", "Cauz. Unit."},
                                   {"Incassi", "Pagam.Cauz."},
                                   {"Causale", "Causale"},
                                   {"Reparto", "Reparto"},
                                   {"Rif", "Magazzino"},
                                   {"Nuovo", "Nuovo Codice"},
                                   {"Imb", "Imb"},
                                   {"Finito", "Finito"},
                                   {"Spese", "% Spe"},
                                   {"RaeeIE", "Raee"}};
        QList<ColonnaGriglia> list;
        for (int i = 0; i < int(std::size(fields)); ++i)
            list.append({i, QString::fromUtf8(fields[i][0]), QString::fromUtf8(fields[i][1])});
        return list;
    }();
    return columns;
}

AspettoDocumento ComponiAspetto(const Modello &m, const Contesto &contesto)
{
    AspettoDocumento a;
    a.documentoEsente = m.Si("MODELLOESENTE");
    a.gestioneRaee = m.Si("RAEE");
    // Either deposit column is enough here, while `cauzioni` below depends on COLONNACAUZIONE
    // alone.
    a.gestioneCauzioni = m.Si("COLONNAINCASSICAUZIONE") || m.Si("COLONNACAUZIONE");
    a.listino = m.Intero("LISTINO", 1);
    a.numerazione = m.Si("NUMERAZIONE");
    a.pannelloGiacenze = m.Si("ABILITAPANNELLO");
    a.pannelloPrezzi = m.Si("ABILITAPANNELLO2");
    a.maxMovimenti = m.Intero("MAXMOV", 99);

    a.intestazione = m.Si("INTESTAZIONE");
    a.larghezza = m.Si("FINESTRADOPPIA") ? 970 : 770;
    a.coda = m.Si("TOTALI");
    a.scadenze = m.Si("SCADENZE");
    a.trasporto = m.Si("CODA");
    a.richiamaDocumenti = m.Si("RICHIAMADOCUMENTI");
    a.richiamaOrdini = m.Si("RICHIAMAORDINI");
    a.provvigioni = m.Si("CALCOLAPROVVIGIONI");
    a.ivaSospesa = m.Si("REGISTRACONTABILI");
    const char *spese[] = {"SPESE1", "SPESE2", "SPESE3"};
    const char *abilita[] = {"ABILITASPESE1", "ABILITASPESE2", "ABILITASPESE3"};
    for (int i = 0; i < 3; ++i) {
        a.spese[i] = m.Testo(spese[i]);
        a.spesaVisibile[i] = m.Si(abilita[i]);
    }
    a.bonifico = m.Si("ABILITABONIFICO1");
    a.titoloBonifico = m.Testo("BONIFICO1");
    a.cauzioni = m.Si("COLONNACAUZIONE");
    // This switch is inverted: a model with an empty ABILITAAVVISI gets true.
    a.costoDaAcquisti = !m.Si("ABILITAAVVISI");

    // The grid: every template column, then the model takes away what it does not use.
    QList<ColonnaGriglia> columns = ColonneModello();
    // Searches by `indice`, not by list position, so earlier removals do not disturb it. The
    // result is null once the column is gone, and the uses below do not test it: they rename a
    // column before its possible removal, or touch 0 and 4, which are never removed, or 6 in the
    // branch that keeps it. The pointer must not be held across a removal.
    const auto column = [&columns](int index) -> ColonnaGriglia * {
        for (ColonnaGriglia &c : columns)
            if (c.indice == index) return &c;
        return nullptr;
    };
    const auto remove = [&columns](int index) {
        columns.erase(std::remove_if(columns.begin(), columns.end(),
                                     [index](const ColonnaGriglia &c) { return c.indice == index; }),
                      columns.end());
    };
    // When the display is forced, the model's IVACOMPRESA is ignored and the purchase or sale
    // preference decides instead.
    a.ivaCompresa = contesto.forzaVisualizzazione
                        ? (contesto.acquisto ? contesto.acqConIva : contesto.vendConIva)
                        : m.Si("IVACOMPRESA");
    // The suffix picks which set of amount fields the grid shows: "IC" turns column 8 into
    // UnitarioIC, "IE" into UnitarioIE. The renaming comes before the removals because columns 14
    // and 28 may be dropped further down.
    const QString suffix = a.ivaCompresa ? QStringLiteral("IC") : QStringLiteral("IE");
    column(8)->campo = QStringLiteral("Unitario") + suffix;
    column(14)->campo = QStringLiteral("ValoreOmaggio") + suffix;
    column(15)->campo = QStringLiteral("Importo") + suffix;
    column(28)->campo = QStringLiteral("Raee") + suffix;
    // The title names the currency the document is not in: with `divisa` EUR and `divisa2` USD, a
    // document in EUR shows "Prezzo USD" and one in USD shows "Prezzo EUR".
    column(9)->titolo = QStringLiteral("Prezzo ") +
                        (contesto.divisaDocumento != contesto.divisa ? contesto.divisa : contesto.divisa2);
    // Pairs a column's `indice` with the MODELLI switch that keeps it; without an "S" the column
    // goes. The order of the pairs has no effect on the result.
    const std::pair<int, const char *> switches[] = {{28, "RAEE"},
                                                     {27, "SPESE"},
                                                     {26, "FINITO"},
                                                     {25, "IMBALLO"},
                                                     {24, "NUOVICODICI"},
                                                     {23, "IMPOSTAMAGAZZINO"},
                                                     {22, "COLONNAREPARTO"},
                                                     {21, "COLONNACAUSALE"},
                                                     {20, "COLONNAINCASSICAUZIONE"},
                                                     {19, "COLONNACAUZIONE"},
                                                     {18, "COLONNAPROVVALORE"},
                                                     {17, "COLONNAPROVPERC"},
                                                     {14, "COLONNASCONTOVALORE"},
                                                     {13, "COLONNASCONTO4"},
                                                     {12, "COLONNASCONTO3"},
                                                     {11, "COLONNASCONTO2"},
                                                     {10, "COLONNASCONTO1"}};
    for (const auto &[index, name] : switches)
        if (!m.Si(name)) remove(index);
    a.repartoModificabile = m.Si("COLONNAREPARTO") && contesto.modificaReparto;
    const bool totaleQuantita = m.Si("TOTALIQUANTITA");
    if (!contesto.prezzoDivisa2) remove(9);
    if (totaleQuantita) remove(7);
    // The model's own digits win when they are 0 or more. An empty or negative CIFREDECIMALI falls
    // back to the settings, and to 0 if those hold no number: empty with a setting of 3 gives 3,
    // while a stored 0 stays 0.
    int decimali = m.Intero("CIFREDECIMALI", -1);
    if (decimali < 0) {
        int fromSettings = 0;
        decimali = IsNumber(contesto.decimaliPrezzo, fromSettings) ? fromSettings : 0;
    }
    a.decimaliPrezzo = decimali;
    // Without package columns both free-goods columns go. With them and a single total quantity,
    // only column 6 stays, as the one free quantity.
    if (!m.Si("COLONNACOLLI")) {
        remove(6);
        remove(5);
    } else if (totaleQuantita) {
        column(6)->titolo = QStringLiteral("Omaggio");
        remove(5);
    }
    a.senzaOmaggio = !m.Si("COLONNACOLLI");
    a.soloTotaleQuantita = totaleQuantita;
    // Column 4 now stands for the whole quantity, so the package count goes here and the computed
    // total, column 7, went above. With COLONNACOLLI on, the grid is left with "Quantità" and
    // "Omaggio".
    if (totaleQuantita) {
        remove(3);
        column(4)->titolo = QStringLiteral("Quantità");
    }
    // The comparison is exact, case included; any other text, or none, shows Prodotto.
    column(0)->campo = m.Testo("COLONNACODICE") == QLatin1String("Codice Interno")
                           ? QStringLiteral("Interno")
                           : QStringLiteral("Prodotto");
    a.colonne = columns;

    a.arrotonda = m.Si("ARROTONDA");
    a.prestazione = m.Si("PRESTAZIONE");
    // A model without the header page opens on the lines whatever IMPOSTADISTINTA says.
    a.paginaDistinta = m.Si("IMPOSTADISTINTA") || !a.intestazione;
    return a;
}

void ApplicaTestata(db::Dataset &t, const Modello &m, bool nuovoDocumento,
                    const std::function<int(const QString &, const QString &)> &ultimoNumero)
{
    // Only a dataset found in Browse is put in edit and posted here. If the caller already has an
    // edit or insert open, the values join it and posting remains the caller's job.
    const bool browsing = t.State() == db::DataSetState::Browse;
    if (browsing) t.Edit();
    const auto set = [&t](const char *name, const QVariant &value) {
        t.FieldByName(QLatin1String(name)).SetValue(value);
    };
    if (nuovoDocumento) {
        // For series "A" the function is asked about "SerieA"; if it answers 41, the document gets
        // 42. A model without numbering clears both fields, and an existing document keeps its
        // number and series.
        if (m.Si("NUMERAZIONE")) {
            set("Numero", ultimoNumero(m.Testo("PUNTATORE"), QStringLiteral("Serie") + m.Testo("SERIE")) + 1);
            set("Serie", m.Testo("SERIE"));
        } else {
            set("Numero", QVariant());
            set("Serie", QVariant());
        }
    }
    set("Tipo", m.Testo("TIPO"));
    set("Causale", m.Testo("CAUSALE"));
    set("Spesa1", m.Decimale("FISSO1"));
    set("Spesa2", m.Decimale("FISSO2"));
    set("Spesa3", m.Decimale("FISSO3"));
    // These two are written only once, so applying a model to an existing document keeps its
    // transport details, while type, causale, expenses and the fields below are overwritten each
    // time.
    if (nuovoDocumento) {
        set("CausaleTrasporto", m.Testo("CAUSALETRASPORTO"));
        set("TrasportoMezzo", m.Testo("TRASPORTOMEZZO"));
    }
    const QString aspetto = m.Testo("ASPETTOESTERIORE");
    set("Aspetto", aspetto.isEmpty() ? QStringLiteral("Cartoni e/o termoretraibili") : aspetto);
    set("Prestazione", m.Si("PRESTAZIONE"));
    set("IvaSpesa1", m.Intero("IVASPESE1", 0));
    set("IvaSpesa2", m.Intero("IVASPESE2", 0));
    set("IvaSpesa3", m.Intero("IVASPESE3", 0));
    if (browsing) t.Post();
}

} // namespace documents
