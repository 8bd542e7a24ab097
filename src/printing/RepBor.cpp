/*
 * Lays out and fills the list of deliveries that one carrier picks up. The constructor does the
 * work in a fixed order: it checks the date, prepares and opens the query, writes the parcel
 * labels from its rows and only then builds the bands over the same query. While printing, the
 * detail band's handler reads that query's current row to hide what does not apply to the
 * delivery. The handler finds its elements by name, so a rename must be made in both places.
 */
#include "printing/RepBor.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "printing/Intestazione.h"
#include "printing/Openers.h"

QPointer<TRepBor> RepBor;

namespace {

constexpr double kRiga = 4;

// The session's mask for amounts, with a fixed one in its place when none is set, so the totals do
// not get an empty mask.
QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

rep::Label &Didascalia(rep::Band &band, const QString &name, double left, double top, double width,
                       const QString &text)
{
    auto &label = band.Add<rep::Label>(name, left, top, width, kRiga, text);
    label.GetFont().size = 7;
    return label;
}

// The element takes the field's name as its own, and DetailBand1BeforePrint finds the destination
// fields by that name.
rep::DataField &Campo(rep::Band &band, const QString &field, double left, double top, double width,
                      rep::Align align = rep::Align::Left)
{
    auto &campo = band.Add<rep::DataField>(field, left, top, width, kRiga, field);
    campo.SetAlignment(align);
    return campo;
}

rep::Label &Riga(rep::Band &band, const QString &name, double top, double width, const QString &text)
{
    auto &label = band.Add<rep::Label>(name, 0, top, width, kRiga + 1, text);
    label.SetAlignment(rep::Align::Center);
    return label;
}

} // namespace

TRepBor::TRepBor(QObject *owner, const printing::ParametriBordero &parametri) : ReportForm(owner)
{
    // Read first because it throws on a date that does not read: the query and the labels are then
    // untouched.
    const QDate ritiro = printing::DataRitiro(parametri);

    Query1 = new db::Query(Dati->Database2, this);
    Query1->SetSQL(printing::SqlConsegne());
    // The query's calculated fields call back into this object, so it is a member and lives on
    // after the constructor; declaring them must come before Open.
    m_campi = std::make_unique<printing::CampiConsegne>(*Dati, *Dati->Database2);
    m_campi->Dichiara(*Query1);
    Query1->ParamByName(QStringLiteral("vettore")).SetAsInteger(parametri.vettore);
    Query1->ParamByName(QStringLiteral("inizio")).SetAsDate(ritiro);
    // The bounds go in as text in the hh.mm form. Empty hours become 00.00 and 24.00, which leaves
    // the range open on that side; a time that does not read throws here, before the query opens.
    Query1->ParamByName(QStringLiteral("daore")).SetAsString(printing::OraRitiro(parametri.daOre, false));
    Query1->ParamByName(QStringLiteral("aore")).SetAsString(printing::OraRitiro(parametri.aOre, true));
    Query1->Open();
    // Walks the rows to the end and goes back to the first, so the report below starts at the
    // beginning of the list.
    ColliScritti = printing::ScriviColliConsegne(*Dati->Database3, *Query1);

    m_righe = static_cast<rep::DatasetSource *>(Adopt(std::make_unique<rep::DatasetSource>(*Query1)));
    QuickRep1.SetTitle(QStringLiteral("Borderò Vettore"));
    QuickRep1.Description() =
        QStringList{QStringLiteral("Borderò Documenti"), QStringLiteral("Trasporto Vettore")};
    // BuildBands takes its widths from the page, so size and margins are set before it runs. They
    // leave 297 - 10 - 15 = 272 mm, which is where the rightmost column ends (261 + 11).
    QuickRep1.Page().SetA4(rep::Orientation::Landscape);
    QuickRep1.Page().SetMargins(10, 10, 15, 15);
    QuickRep1.SetPrintIfEmpty(false);
    BuildBands(parametri);
}

TRepBor::~TRepBor() = default;

void TRepBor::BuildBands(const printing::ParametriBordero &parametri)
{
    const double larghezza = QuickRep1.Page().BodyWidth();
    // The company name and the header line, without logo or rule.
    rep::Band &testa = QuickRep1.AddBand(rep::BandKind::PageHeader, 16);
    testa.SetName(QStringLiteral("PageHeaderBand1"));
    printing::TestataCarta(testa, larghezza);
    testa.Find(QStringLiteral("Logo"))->SetVisible(false);
    testa.Find(QStringLiteral("Regola"))->SetVisible(false);
    // With the logo hidden, the two texts start at the left edge and take the whole width. The
    // names must be those TestataCarta gives its elements.
    for (const char *nome : {"User_Logo", "TestaPagina"}) {
        rep::Element *elemento = testa.Find(QLatin1String(nome));
        elemento->SetLeft(0);
        elemento->SetWidth(larghezza);
    }

    rep::Band &titolo = QuickRep1.AddBand(rep::BandKind::Title, 24);
    titolo.SetName(QStringLiteral("TitleBand1"));
    Riga(titolo, QStringLiteral("Titolo"), 0, larghezza, QStringLiteral("Borderò Consegne Vettore"))
        .GetFont()
        .bold = true;
    Riga(titolo, QStringLiteral("Vettore"), 6, larghezza, parametri.nomeVettore).GetFont().bold = true;
    // Date and hours are printed as typed, not as the query gets them: 8.3 stands here as 8.3
    // while the query selects from 08.30.
    Riga(titolo, QStringLiteral("Spedizione"), 11, larghezza,
         QStringLiteral("Spedizione del ") + parametri.dataRitiro + QStringLiteral(" - Divisa ") +
             app::Setting(QStringLiteral("Divisa")));
    Riga(titolo, QStringLiteral("Orario"), 16, larghezza,
         QStringLiteral("Ritiro dalle ore ") + parametri.daOre + QStringLiteral(" alle ore ") +
             parametri.aOre);

    // One preference decides about the second-currency elements, in the rows and in the totals;
    // they are created in either case and only hidden.
    const bool controvalore = Dati->Preferiti->FieldByName(QStringLiteral("PrezzoDivisa2")).AsBoolean();
    // Left to right the row holds number, document and customer up to 126, cash on delivery and
    // destination from 128, the waybill from 162, and terms, insurance, parcels and weight from
    // 205. The lowest field starts at 26 and ends at 30, inside the band's 31.
    rep::Band &riga = QuickRep1.SetDetail(m_righe, 31);
    riga.SetName(QStringLiteral("DetailBand1"));
    rep::Frame sopra;
    sopra.top = true;
    riga.SetFrame(sopra);
    Didascalia(riga, QStringLiteral("CaptionNr"), 0, 0.5, 10, QStringLiteral("Nr.Ord."));
    riga.Add<rep::SystemData>(QStringLiteral("NrOrd"), 0, 4.5, 10, kRiga, rep::SystemKind::DetailNumber);
    Campo(riga, QStringLiteral("TIPODOC"), 12, 1, 36);
    Campo(riga, QStringLiteral("Numero"), 12, 5, 36);
    Campo(riga, QStringLiteral("DATADOC"), 12, 9, 36);
    Campo(riga, QStringLiteral("NOMINATIVO"), 50, 1, 76).GetFont().bold = true;
    Campo(riga, QStringLiteral("AGGIUNTIVA"), 50, 5, 76);
    Campo(riga, QStringLiteral("INDIRIZZO"), 50, 9, 76);
    Campo(riga, QStringLiteral("CAP"), 50, 13, 12);
    Campo(riga, QStringLiteral("CITTA"), 63, 13, 53);
    Campo(riga, QStringLiteral("PROV"), 117, 13, 9);
    Didascalia(riga, QStringLiteral("CaptionCodice"), 50, 17.5, 12, QStringLiteral("Codice"));
    Campo(riga, QStringLiteral("ID_CLI"), 63, 17, 25);
    Didascalia(riga, QStringLiteral("CaptionTelefono"), 89, 17.5, 13, QStringLiteral("Telefono"));
    Campo(riga, QStringLiteral("TELEFONO"), 102, 17, 24);
    Campo(riga, QStringLiteral("NOTE"), 12, 22, 114);
    Didascalia(riga, QStringLiteral("CaptionChiusura"), 12, 26.5, 25, QStringLiteral("Giorno di Chiusura"));
    Campo(riga, QStringLiteral("CHIUSURA"), 38, 26, 30);

    Didascalia(riga, QStringLiteral("CaptionContrassegno"), 128, 0.5, 30, QStringLiteral("Contrassegno"))
        .SetAlignment(rep::Align::Right);
    Campo(riga, QStringLiteral("IDoc"), 128, 4.5, 30, rep::Align::Right).GetFont().bold = true;
    Campo(riga, QStringLiteral("IDoc2"), 128, 8.5, 30, rep::Align::Right).SetVisible(controvalore);
    Didascalia(riga, QStringLiteral("CaptionLettera"), 162, 0.5, 40, QStringLiteral("Lettera Vett."));
    Campo(riga, QStringLiteral("LETTERAVETTURA"), 162, 4.5, 40);
    // Encodes the same field that is printed in clear just above, hence no readable text under the
    // bars.
    auto &barre = riga.Add<rep::Barcode>(QStringLiteral("Barcode"), 162, 9, 40, 8, rep::Symbology::Code128);
    barre.SetField(QStringLiteral("LETTERAVETTURA"));
    barre.SetHumanReadable(false);
    Didascalia(riga, QStringLiteral("CaptionPorto"), 205, 0.5, 18, QStringLiteral("Porto"));
    Campo(riga, QStringLiteral("Porto"), 205, 4.5, 18);
    Didascalia(riga, QStringLiteral("CaptionAssicurato"), 224, 0.5, 25, QStringLiteral("Importo Assic."))
        .SetAlignment(rep::Align::Right);
    Campo(riga, QStringLiteral("IAss"), 224, 4.5, 25, rep::Align::Right);
    Campo(riga, QStringLiteral("IAss2"), 224, 8.5, 25, rep::Align::Right).SetVisible(controvalore);
    Didascalia(riga, QStringLiteral("CaptionColli"), 251, 0.5, 9, QStringLiteral("Colli"));
    Campo(riga, QStringLiteral("COLLI"), 251, 4.5, 9, rep::Align::Right);
    Didascalia(riga, QStringLiteral("CaptionPeso"), 261, 0.5, 11, QStringLiteral("Peso kg"));
    Campo(riga, QStringLiteral("PESO"), 261, 4.5, 11, rep::Align::Right);

    Didascalia(riga, QStringLiteral("Mattina"), 205, 13.5, 18, QStringLiteral("Mattina")).GetFont().bold =
        true;
    Didascalia(riga, QStringLiteral("Pomeriggio"), 205, 17.5, 18, QStringLiteral("Pomeriggio"))
        .GetFont()
        .bold = true;
    Didascalia(riga, QStringLiteral("CaptionDestinazione"), 128, 13.5, 40,
               QStringLiteral("Destinazione Merce"));
    Campo(riga, QStringLiteral("DESTINAZIONEMERCE"), 128, 17, 75);
    Campo(riga, QStringLiteral("DESTINAZIONEINDIRIZZO"), 128, 21, 75);
    Campo(riga, QStringLiteral("DESTINAZIONECAP"), 128, 25, 12);
    Campo(riga, QStringLiteral("DESTINAZIONECITTA"), 141, 25, 52);
    Campo(riga, QStringLiteral("DESTINAZIONEPROV"), 194, 25, 9);
    riga.BeforePrint = [this](rep::PrintContext &context) { DetailBand1BeforePrint(context); };

    rep::Band &totali = QuickRep1.AddBand(rep::BandKind::Summary, 22);
    totali.SetName(QStringLiteral("SummaryBand1"));
    totali.SetAlignToBottom(true);
    totali.SetFrame(sopra);
    const QString formato = FormatoDisplay();
    // Adds a bold, right-aligned total 30 wide. The two amounts stand at 128 like the IDoc column,
    // so their right edges meet at 158. It returns the element so that the caller can hide it.
    auto somma = [&](const QString &name, double left, double top, const QString &expression,
                     const QString &mask) {
        auto &e = totali.Add<rep::Expression>(name, left, top, 30, kRiga, expression);
        e.SetMask(mask);
        e.SetAlignment(rep::Align::Right);
        e.GetFont().bold = true;
        return &e;
    };
    Didascalia(totali, QStringLiteral("CaptionTotale"), 90, 1.5, 36, QStringLiteral("Totale Contrassegno"));
    somma(QStringLiteral("TotaleContrassegno"), 128, 1, QStringLiteral("SUM(IDoc)"), formato);
    Didascalia(totali, QStringLiteral("CaptionControvalore"), 90, 6.5, 36,
               QStringLiteral("Controvalore in ") + app::Setting(QStringLiteral("Divisa2")))
        .SetVisible(controvalore);
    somma(QStringLiteral("TotaleControvalore"), 128, 6, QStringLiteral("SUM(IDoc2)"), formato)
        ->SetVisible(controvalore);
    Didascalia(totali, QStringLiteral("CaptionConsegne"), 0, 1.5, 25, QStringLiteral("Nr. Consegne"));
    // Deliveries and parcels are whole numbers and get a mask without decimals in place of the one
    // for amounts.
    somma(QStringLiteral("NrConsegne"), 20, 1, QStringLiteral("COUNT"), QStringLiteral("###0"));
    Didascalia(totali, QStringLiteral("CaptionNrColli"), 0, 6.5, 25, QStringLiteral("Nr. Colli"));
    somma(QStringLiteral("NrColli"), 20, 6, QStringLiteral("SUM(COLLI)"), QStringLiteral("###0"));
    Didascalia(totali, QStringLiteral("CaptionFirma"), 205, 1.5, 60,
               QStringLiteral("Firma per ritiro Vettore"));
    totali.Add<rep::Shape>(QStringLiteral("LineaFirma"), 205, 18, 67, 0, rep::ShapeKind::HorizontalLine);

    rep::Band &piede = QuickRep1.AddBand(rep::BandKind::PageFooter, 10);
    piede.SetName(QStringLiteral("PageFooterBand1"));
    printing::PiedeCarta(piede, larghezza);
    // Date and time are system data of the print, not the pick-up date in the parameters. They
    // stand at 5.5 and end at 9.5, within the band's 10.
    piede.Add<rep::SystemData>(QStringLiteral("Data"), 0, 5.5, 80, kRiga, rep::SystemKind::Date,
                               QStringLiteral("Data e ora ritiro della merce "));
    piede.Add<rep::SystemData>(QStringLiteral("Ora"), 90, 5.5, 30, kRiga, rep::SystemKind::Time,
                               QStringLiteral("Ora "));
    auto &pagina = piede.Add<rep::SystemData>(QStringLiteral("Pagina"), larghezza - 30, 5.5, 30, kRiga,
                                              rep::SystemKind::PageNumber, QStringLiteral("Pag."));
    pagina.SetAlignment(rep::Align::Right);
}

// Runs before each detail row and relies on m_righe moving Query1 itself, so that the query's
// current row is the one about to print. Visibility is set both ways for each element handled
// here, since a value left from the previous row would otherwise stay.
void TRepBor::DetailBand1BeforePrint(rep::PrintContext &context)
{
    const db::Query &riga = *Query1;
    // Blanks around the flag are ignored; anything other than a capital S counts as no.
    auto si = [&](const char *colonna) {
        return riga.FieldByName(QLatin1String(colonna)).AsString().trimmed() == QLatin1String("S");
    };
    context.Get(QStringLiteral("Mattina")).SetVisible(si("MATTINA"));
    context.Get(QStringLiteral("Pomeriggio")).SetVisible(si("POMERIGGIO"));
    const bool diversa = si("DESTINAZIONEDIVERSA");
    for (const char *nome : {"CaptionDestinazione", "DESTINAZIONEMERCE", "DESTINAZIONEINDIRIZZO",
                             "DESTINAZIONECAP", "DESTINAZIONECITTA", "DESTINAZIONEPROV"})
        context.Get(QLatin1String(nome)).SetVisible(diversa);
    context.Get(QStringLiteral("Barcode"))
        .SetVisible(!riga.FieldByName(QStringLiteral("LETTERAVETTURA")).AsString().trimmed().isEmpty());
}

namespace printing {

// Takes the parameters from the open dialog. If the constructor throws, RepBor keeps its former
// value, because it is assigned only after the form is complete.
app::ReportJob ReportBordero(const app::ReportContext &context)
{
    auto *form = new TRepBor(context.owner, ParametriBordero::DaImpostazioni());
    RepBor = form;
    CopiaTestiPagina(form->QuickRep1, context);
    return form->Job();
}

} // namespace printing
