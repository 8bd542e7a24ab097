/*
 * Prints two lists over the local Carrello table: the value of the stock, with a total, and the
 * stock of articles at two dates, with the difference. Both constructors open the rows first, then
 * read dates and depot from the window that prepared them, if it exists, and finally place the
 * columns. The amounts and differences are report expressions over the row's fields, not columns
 * of the table. Both lists rely on what the windows left in Carrello, whose general-purpose fields
 * carry other meanings here.
 */
#include "warehouse/QRValore.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "printing/DataOpeners.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"
#include "warehouse/VGiacenze.h"
#include "warehouse/Valore.h"

#include <QLineEdit>

namespace {

constexpr double kLine = 4.5;

// Row order is Riga, so the printout follows the numbering given when the rows were written. The
// query is returned closed and unowned; the constructors adopt it.
db::Query *Carrello()
{
    auto *query = new db::Query(Dati->Database3);
    query->SetSQL(QStringLiteral("select * from Carrello order by Riga"));
    return query;
}

// Adds one title band split into two equal halves, the right one aligned to the margin. With a
// body 190 wide, each label gets 95 and the second starts at 95. An empty text on either side
// leaves that half blank.
void Sottotitolo(rep::Report &report, const QString &sinistra, const QString &destra)
{
    const double larghezza = report.Page().BodyWidth();
    rep::Band &titolo = report.AddBand(rep::BandKind::Title, 7);
    titolo.Add<rep::Label>(QStringLiteral("Sottotitolo"), 0, 1, larghezza / 2, kLine, sinistra);
    titolo.Add<rep::Label>(QStringLiteral("Magazzino"), larghezza / 2, 1, larghezza / 2, kLine, destra)
        .SetAlignment(rep::Align::Right);
}

} // namespace

TRepValo::TRepValo(QObject *owner) : TRepElenco(owner, QStringLiteral("Valore Magazzino"), *Carrello(), true)
{
    // The dataset behind m_rows is the query Carrello() created for the base, so the cast is
    // valid; setParent() then makes the report its owner.
    Table1 = static_cast<db::Query *>(&m_rows->Dataset());
    Table1->setParent(this);
    QuickRep1.Description() = QStringList{QStringLiteral("Valore Magazzino"), QStringLiteral("al ")};
    Table1->Open();

    const QString divisa = app::Setting(QStringLiteral("Divisa"));
    const QString importo = app::CurrentSession().formats.display;
    QString deposito = QStringLiteral("Tutti i magazzini");
    QString data;
    // FValore can be null, in which case the report still prints, with a blank date and all
    // depots. A depot key of 0, or one that does not convert to a number, also means all depots.
    if (FValore) {
        data = printing::DataStampata(*FValore->MaskEdit1);
        if (FValore->DBLookupComboBox1->KeyValue().toInt() != 0)
            deposito = FValore->DBLookupComboBox1->Text();
    }
    Sottotitolo(QuickRep1, QStringLiteral("al ") + data, deposito);
    // The article code is taken from TIPODOC, not ID_ART as in the other list, so the rows must
    // have been written that way. The last column has the currency as heading and no field: the
    // expression added below supplies its content.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("TIPODOC"), 30},
                {QStringLiteral("Descrizione articolo"), QStringLiteral("DESCRIZ"), 70},
                {QStringLiteral("Costo Un."), QStringLiteral("UNITARIOIE"), 26, true},
                {QStringLiteral("Giacenza"), QStringLiteral("QUANTITA"), 22, true},
                {divisa, QString(), 30, true}});
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("UNITARIOIE"), importo);
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("QUANTITA"), QStringLiteral("#####0.00"));
    // Must come after SetColumns(), because ColumnLeft(4) is the position of the value column. A
    // unit cost of 2.50 and a stock of 4 print 10.00.
    auto &valore = QuickRep1.Detail()->Add<rep::Expression>(QStringLiteral("Valore"), ColumnLeft(4), 0.5, 30,
                                                            kLine, QStringLiteral("UNITARIOIE*QUANTITA"));
    valore.SetAlignment(rep::Align::Right);
    valore.SetMask(importo);

    rep::Band &sommario = QuickRep1.AddBand(rep::BandKind::Summary, 8);
    // The lambda is called on the spot to build a frame with just the top line set, which
    // separates the total from the rows.
    sommario.SetFrame([] {
        rep::Frame f;
        f.top = true;
        return f;
    }());
    sommario
        .Add<rep::Label>(QStringLiteral("LabelTotale"), 0, 2, ColumnLeft(4) - 2, kLine,
                         QStringLiteral("Totale Valore Magazzino in ") + divisa)
        .GetFont()
        .bold = true;
    // Starts 10 before the value column and is 40 wide, so it ends where the 30-wide column ends
    // (-10+40 = 30) and the right-aligned total lines up with the amounts while having room for
    // more digits. The sum uses the same product as the rows, so a negative stock lowers it.
    auto &totale = sommario.Add<rep::Expression>(QStringLiteral("Totale"), ColumnLeft(4) - 10, 2, 40, kLine,
                                                 QStringLiteral("SUM(UNITARIOIE*QUANTITA)"));
    totale.SetAlignment(rep::Align::Right);
    totale.SetMask(importo);
    totale.GetFont().bold = true;
    // Present in the layout but not printed: the packaging and the second-currency total.
    auto &confezione = QuickRep1.Detail()->Add<rep::DataField>(QStringLiteral("Confezione"), 0, 0.5, 1, kLine,
                                                               QStringLiteral("CONFEZIONE"));
    confezione.SetVisible(false);
    auto &controvalore = sommario.Add<rep::Label>(QStringLiteral("LabelControvalore"), 0, 2, 1, kLine,
                                                  QStringLiteral("Controvalore in ") +
                                                      app::Setting(QStringLiteral("Divisa2")));
    controvalore.SetVisible(false);
}

TRepValo::~TRepValo() = default;

TRepCGia::TRepCGia(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Controllo Giacenze Articoli"), *Carrello(), true)
{
    // Same ownership step as in TRepValo: the query came from Carrello() without a parent.
    Table1 = static_cast<db::Query *>(&m_rows->Dataset());
    Table1->setParent(this);
    Titolo->SetText(QStringLiteral("Controllo Giacenze"));
    Table1->Open();

    QString deposito = QStringLiteral("Tutti");
    QString prima, seconda;
    // Without the stock-check window the two date headings stay blank and the depot reads "Tutti".
    // The dates are taken as the window would print them, because they become column captions.
    if (CGiacenze) {
        prima = printing::DataStampata(*CGiacenze->MaskEdit1);
        seconda = printing::DataStampata(*CGiacenze->MaskEdit2);
        if (CGiacenze->DBLookupComboBox1->KeyValue().toInt() != 0)
            deposito = CGiacenze->DBLookupComboBox1->Text();
    }
    Sottotitolo(QuickRep1, QStringLiteral("Magazzino: ") + deposito, QString());
    const QString quantita = QStringLiteral("#####0.00");
    // CONFEZIONE holds the stock at the first date and CONFEZIONEOMAGGIO the stock at the second;
    // in these rows they are not pack sizes. Changing what the window writes there means changing
    // this list and the expression below together.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_ART"), 28},
                {QStringLiteral("Descrizione Articolo"), QStringLiteral("DESCRIZ"), 76},
                {prima, QStringLiteral("CONFEZIONE"), 26, true},
                {seconda, QStringLiteral("CONFEZIONEOMAGGIO"), 26, true},
                {QStringLiteral("Differenza"), QString(), 26, true}});
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("CONFEZIONE"), quantita);
    QuickRep1.Detail()->SetFieldMask(QStringLiteral("CONFEZIONEOMAGGIO"), quantita);
    // Second date minus first: a stock going from 10 to 7 prints -3.00, so a negative figure is a
    // decrease.
    auto &differenza =
        QuickRep1.Detail()->Add<rep::Expression>(QStringLiteral("Differenza"), ColumnLeft(4), 0.5, 26, kLine,
                                                 QStringLiteral("CONFEZIONEOMAGGIO-CONFEZIONE"));
    differenza.SetAlignment(rep::Align::Right);
    differenza.SetMask(quantita);
}

TRepCGia::~TRepCGia() = default;

namespace warehouse {

void RegisterValoreReports()
{
    // Registered through a callback because ReportValore also needs the valuation date. FValore is
    // read each time the report is requested, not at registration, so the date is the one in the
    // window at that moment.
    if (!app::IsRegistered(82))
        printing::RegisterReport(82, [](const app::ReportContext &context) {
            return printing::ReportValore<TRepValo>(
                context, FValore ? printing::DataStampata(*FValore->MaskEdit1) : QString());
        });
    if (!app::IsRegistered(109)) printing::RegisterForm<TRepCGia>(109);
}

} // namespace warehouse
