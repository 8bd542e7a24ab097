/*
 * Builds and opens a landscape register of the documents a search has listed, with totals under
 * the amounts. The opener copies the shared RicercaDocumenti record, passes its list through
 * FinestraAperta and constructs the form from the copy. One column table drives the titles, the
 * row fields and the sums, so the three stay in line. The filter texts are fixed at construction,
 * but the rows are still the search's own dataset, which has to outlive the printing.
 */
#include "printing/RepDocFat.h"

#include "app/Appearance.h"
#include "app/Calcoli.h"
#include "app/Settings.h"
#include "platform/db/Dataset.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "printing/Openers.h"
#include "printing/RepVertDati.h"

QPointer<TRepDocFat> RepDocFat;

using printing::Campo;
using printing::Didascalia;
using printing::Testo;
using rep::BandKind;

namespace {

constexpr double kRiga = 4.5;

struct Colonna {
    const char *nome, *titolo, *campo;
    double left, width;
    bool importo;
};
// `nome` names the elements and `campo` the dataset field. NumDoc is flagged as an amount only to
// be right-aligned; the code below leaves it out of the money mask and the sums by name, so
// renaming it here would bring it into both. The last column ends at 249 + 23 = 272.
const Colonna kColonne[] = {{"Descrizione", "Tipo Documento", "Descrizione", 0, 45, false},
                            {"NumDoc", "Numero", "numdoc", 46, 16, true},
                            {"DataDoc", "Data", "datadoc", 64, 20, false},
                            {"Nominativo", "Nominativo", "Nominativo", 86, 70, false},
                            {"NDare", "Dare", "NDare", 157, 22, true},
                            {"NAvere", "Avere", "NAvere", 180, 22, true},
                            {"NImponibile", "Imponibile", "NImponibile", 203, 22, true},
                            {"NImposta", "Imposta", "NImposta", 226, 22, true},
                            {"NEsenti", "Altri Importi", "NEsenti", 249, 23, true}};

QColor ColoreLogo()
{
    // The colour has to be stored as a plain decimal number. An empty or non-numeric setting,
    // "blu" for instance, makes toLongLong report failure and the name prints black.
    const QString colore = app::Setting(QStringLiteral("ColoreLogo")).trimmed();
    bool numero = false;
    colore.toLongLong(&numero);
    return numero ? app::ColourFromSetting(colore) : QColor(Qt::black);
}

} // namespace

namespace printing {

RegistroDocumenti &RicercaDocumenti()
{
    // One record for the whole program, made at the first call and handed out by reference, so
    // what the search writes is what the opener reads.
    static RegistroDocumenti registro;
    return registro;
}

} // namespace printing

TRepDocFat::TRepDocFat(QObject *owner, const printing::RegistroDocumenti &registro) : ReportForm(owner)
{
    rep::Report &r = QuickRep1;
    r.SetTitle(QStringLiteral("Modelli Documento"));
    r.Description() = QStringList{QStringLiteral("Registro Documenti"), QString()};
    r.Page().SetA4(rep::Orientation::Landscape);
    r.Page().SetMargins(10, 10, 15, 15);
    r.SetPrintIfEmpty(false);
    const double larghezza = r.Page().BodyWidth();
    // Null without a list: the bands are still built and only the detail goes without a source.
    // Adopt takes the unique_ptr, so this raw pointer is not to be deleted here.
    rep::DataSource *documenti =
        registro.documenti ? Adopt(std::make_unique<rep::DatasetSource>(*registro.documenti)) : nullptr;

    rep::Band &testa = r.AddBand(BandKind::PageHeader, 36);
    testa.SetName(QStringLiteral("PageHeaderBand1"));
    auto &nome = testa.Add<rep::Label>(QStringLiteral("User_Logo"), 0, 0, larghezza, 9,
                                       app::Setting(QStringLiteral("User_Logo")));
    nome.GetFont().size = 20;
    nome.GetFont().bold = true;
    nome.GetFont().color = ColoreLogo();
    testa.Add<rep::Label>(QStringLiteral("TestaPagina"), 0, 10, larghezza, 4).GetFont().size = 8;
    auto &titolo =
        Testo(testa, QStringLiteral("Titolo"), 0, 16, larghezza, QStringLiteral("Registro Documenti"), 12);
    titolo.GetFont().bold = true;
    titolo.SetAlignment(rep::Align::Center);
    const QString periodo = QStringLiteral("Dal ") + registro.dal + QStringLiteral(" Al ") + registro.al +
                            QStringLiteral(" - Divisa ") + registro.divisa;
    // The lines have fixed places at 22.5, 26.3 and 30.1: an empty document kind leaves its line
    // blank and the period does not move up.
    const QString righe[] = {registro.soggetto, registro.tipoDocumento, periodo};
    for (int i = 0; i < 3; ++i)
        Testo(testa, QStringLiteral("Filtro%1").arg(i + 1), 0, 22.5 + 3.8 * i, larghezza, righe[i])
            .SetAlignment(rep::Align::Center);

    rep::Band &colonne = r.AddBand(BandKind::ColumnHeader, 5);
    colonne.SetName(QStringLiteral("ColumnHeaderBand1"));
    colonne.SetFrame(rep::Frame::Bottom());
    for (const Colonna &c : kColonne) {
        auto &caption = Didascalia(colonne, QStringLiteral("Titolo") + QLatin1String(c.nome), c.left, 1,
                                   c.width, QString::fromUtf8(c.titolo));
        caption.GetFont().size = 7;
        if (c.importo) caption.SetAlignment(rep::Align::Right);
    }

    // Every amount and total in the company's display format.
    const QString formato = app::DisplayMask(app::SettingInteger(QStringLiteral("Decimali")));
    rep::Band &riga = r.SetDetail(documenti, kRiga);
    riga.SetName(QStringLiteral("DetailBand1"));
    for (const Colonna &c : kColonne) {
        auto &campo = Campo(riga, QLatin1String(c.nome), c.left, 0.5, c.width, QLatin1String(c.campo),
                            nullptr, c.importo);
        if (c.importo && qstrcmp(c.nome, "NumDoc") != 0) campo.SetMask(formato);
    }
    // The number as the search lists it, with its series: 15A and 15B are two documents.
    if (registro.documenti != nullptr && registro.documenti->FindField(QStringLiteral("Numero")) != nullptr)
        QuickRep1.Get<rep::DataField>(QStringLiteral("NumDoc")).SetField(QStringLiteral("Numero"));
    // Debit and credit print only when above 0; the totals still add every row.
    riga.BeforePrint = [this](rep::PrintContext &context) {
        for (const char *nome : {"NDare", "NAvere"}) {
            // Without a row the value is a null QVariant, which reads as 0 and hides the field. An
            // amount of -20 is hidden too, though it lowers its total by 20. Visibility is set
            // both ways on every row, as the same element prints them all. One name serves both
            // lookups because these two columns have equal `nome` and `campo`.
            const QVariant valore = context.rows ? context.rows->Value(QLatin1String(nome)) : QVariant();
            QuickRep1.Get(QLatin1String(nome)).SetVisible(valore.toDouble() > 0);
        }
    };

    rep::Band &totali = r.AddBand(BandKind::Summary, 7);
    totali.SetName(QStringLiteral("SummaryBand1"));
    totali.SetFrame([] {
        rep::Frame f;
        f.top = true;
        return f;
    }());
    Didascalia(totali, QStringLiteral("TitoloTotali"), 86, 1.5, 70, QStringLiteral("Totali Periodo"))
        .GetFont()
        .size = 8;
    // Each sum stands under its column: Dare gives SommaNDare with SUM(NDare) at 157, right after
    // the caption that ends at 86 + 70 = 156.
    for (const Colonna &c : kColonne) {
        if (!c.importo || qstrcmp(c.nome, "NumDoc") == 0) continue;
        auto &somma =
            totali.Add<rep::Expression>(QStringLiteral("Somma") + QLatin1String(c.nome), c.left, 1.5, c.width,
                                        3.6, QStringLiteral("SUM(%1)").arg(QLatin1String(c.campo)));
        somma.GetFont().size = 8;
        somma.GetFont().bold = true;
        somma.SetAlignment(rep::Align::Right);
        somma.SetMask(formato);
    }

    rep::Band &piede = r.AddBand(BandKind::PageFooter, 7);
    piede.SetName(QStringLiteral("PageFooterBand1"));
    piede.SetFrame([] {
        rep::Frame f;
        f.top = true;
        return f;
    }());
    // In a body 272 wide the page text ends at 192, the date runs from 194 to 234 and the page
    // number from 236 to the right edge.
    piede.Add<rep::Label>(QStringLiteral("PiediPagina"), 0, 1.5, larghezza - 80, 4).GetFont().size = 8;
    piede
        .Add<rep::SystemData>(QStringLiteral("Data"), larghezza - 78, 1.5, 40, 4, rep::SystemKind::Date,
                              QStringLiteral("Data "))
        .GetFont()
        .size = 8;
    auto &pagina = piede.Add<rep::SystemData>(QStringLiteral("Pagina"), larghezza - 36, 1.5, 36, 4,
                                              rep::SystemKind::PageNumber, QStringLiteral("Pag. "));
    pagina.GetFont().size = 8;
    pagina.SetAlignment(rep::Align::Right);
}

namespace printing {

app::ReportJob ReportRicDocFat(const app::ReportContext &context)
{
    // A copy, so the next line sets the list in this record alone and leaves the search's own
    // untouched.
    RegistroDocumenti registro = RicercaDocumenti();
    registro.documenti = &FinestraAperta(registro.documenti, QStringLiteral("Ricerca Documenti"));
    auto *form = new TRepDocFat(context.owner, registro);
    RepDocFat = form;
    CopiaTestiPagina(form->QuickRep1, context);
    return form->Job();
}

} // namespace printing
