/*
 * Prints the promotion calendar and the sales conditions from the tables of their open editors and
 * registers the two lists. The calendar needs no more than its columns. The conditions list goes
 * on to rework the bands that SetColumns has filled: it shrinks their text, moves the captions
 * down and adds a line of group headings above them. Those steps depend on their order, since each
 * acts on the elements present at that moment.
 */
#include "masterdata/RepPromozioni.h"

#include "app/ReportRegistry.h"
#include "masterdata/Calendario.h"
#include "masterdata/Condizioni.h"
#include "platform/db/Dataset.h"
#include "platform/report/Report.h"

namespace masterdata {

// Without the calendar form a null table is passed on, and TabellaEditor throws before anything is
// laid out.
TRepCal::TRepCal(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Calendario Promozioni"),
                 TabellaEditor(FCalendario ? FCalendario->Calendario : nullptr,
                               QStringLiteral("Calendario Promozioni")),
                 true)
{
    QuickRep1.Description() =
        QStringList{QStringLiteral("Periodi Validità"), QStringLiteral("Promozioni"), QStringLiteral(" ")};
    SetColumns({{QStringLiteral("Descrizione"), QStringLiteral("PROMOZIONE"), 110},
                {QStringLiteral("Inizio"), QStringLiteral("INIZIO"), 35},
                {QStringLiteral("Fine"), QStringLiteral("FINE"), 35}});
}

TRepCond::TRepCond(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Condizioni di Vendita"),
                 TabellaEditor(FCondizioni ? FCondizioni->Elenco() : nullptr,
                               QStringLiteral("Condizioni di Vendita")),
                 true, true)
{
    QuickRep1.Description() =
        QStringList{QStringLiteral("Condizioni di Vendita"), QStringLiteral("(Canvass Clienti e Agenti) ")};
    // Sixteen columns across the landscape page: titles and values in 7 points.
    SetColumns({{QStringLiteral("Convenzione"), QStringLiteral("CONVENZIONE"), 18},
                {QStringLiteral("Soggetto"), QStringLiteral("SOGGETTO"), 17},
                {QStringLiteral("Applica"), QStringLiteral("APPLICA"), 15}, // "Documenti" whole
                {QStringLiteral("Posizione"), QStringLiteral("POSIZIONE"), 17},
                {QStringLiteral("Divisa"), QStringLiteral("DIVISA"), 10},
                {QStringLiteral("Listino"), QStringLiteral("LISTINO"), 10, true},
                {QStringLiteral("Cumula"), QStringLiteral("CUMULA"), 11},
                {QStringLiteral("% 1"), QStringLiteral("PERC1"), 10, true},
                {QStringLiteral("% 2"), QStringLiteral("PERC2"), 10, true},
                {QStringLiteral("Premio"), QStringLiteral("PREMIO"), 14, true},
                {QStringLiteral("Fornitore"), QStringLiteral("FORNITORE"), 20},
                {QStringLiteral("Reparto"), QStringLiteral("REPARTO"), 16},
                {QStringLiteral("Val.Minimo % 1"), QStringLiteral("VALOREMINIMO"), 22, true},
                {QStringLiteral("Pagamento % 2"), QStringLiteral("PAGAMENTO"), 22},
                {QStringLiteral("Inizio"), QStringLiteral("INIZIO"), 15},
                {QStringLiteral("Fine"), QStringLiteral("FINE"), 15}});
    // Must follow SetColumns, which creates the elements, and precede the group headings, which so
    // keep their own font size. The cast skips elements that hold no text.
    for (rep::Band *band : {QuickRep1.GetBand(rep::BandKind::ColumnHeader), QuickRep1.Detail()})
        for (const auto &element : band->Elements())
            if (auto *testo = dynamic_cast<rep::TextElement *>(element.get())) testo->GetFont().size = 7;
    // A line of headings above the captions, each over its group of columns.
    constexpr double riga = 4.5, ultimaLarghezza = 15, spazio = 2;
    rep::Band &captions = *QuickRep1.GetBand(rep::BandKind::ColumnHeader);
    // Moves the captions down by one 4.5 mm line and enlarges the band by the same amount, so
    // their distance from its lower edge is unchanged. Headings added before this loop would move
    // as well.
    for (const auto &element : captions.Elements())
        element->SetTop(element->Top() + riga);
    captions.SetHeight(captions.Height() + riga);
    // The two numbers are the first and last column of the group, both included and counted from 0
    // in the order given to SetColumns. Inserting or moving a column means adjusting them, along
    // with the 15 used below for the last column.
    struct Gruppo {
        const char *nome, *titolo;
        int prima, ultima;
    };
    // The currency is a general condition: the agreement's particulars end with its position.
    const Gruppo gruppi[] = {{"Estremi", "Estremi Condizioni", 0, 3},
                             {"Generali", "Condizioni Generali", 4, 9},
                             {"Particolari", "Condizioni Particolari", 10, 13},
                             {"Validita", "Validità", 14, 15}};
    for (const Gruppo &gruppo : gruppi) {
        // A heading ends 2 mm before the next group's first column: "Estremi" runs from
        // ColumnLeft(0) to ColumnLeft(4) - 2. The last group has no column after it, so its end is
        // ColumnLeft(15) plus 15 mm, which must equal the width given to "Fine".
        const double sinistra = ColumnLeft(gruppo.prima);
        const double destra =
            gruppo.ultima < 15 ? ColumnLeft(gruppo.ultima + 1) - spazio : ColumnLeft(15) + ultimaLarghezza;
        // The titles are decoded as UTF-8 because "Validità" has an accent; the element names are
        // plain ASCII.
        auto &titolo = captions.Add<rep::Label>(QString::fromLatin1(gruppo.nome), sinistra, 1,
                                                destra - sinistra, riga, QString::fromUtf8(gruppo.titolo));
        titolo.GetFont().bold = true;
        titolo.SetAlignment(rep::Align::Center);
    }
}

namespace {

template <class Form> void Registra(int codice)
{
    app::RegisterReport(codice, [](const app::ReportContext &context) {
        auto *form = new Form(context.owner);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace

// Just the openers are stored here, so both editors may still be closed at this point.
void RegisterPriceReports()
{
    Registra<TRepCond>(20);
    Registra<TRepCal>(47);
}

} // namespace masterdata
