/*
 * Lays out the rows of the local table Ordifor as a seventeen-column list with grouped headings, a
 * supplier title and a line of totals. The window FOrdiFor must exist, because the stock filter,
 * the choice between values and unit prices, the two years and the supplier's name are read from
 * it while the report is constructed. Tabella makes the query, and the constructor adds the
 * calculated value columns before opening it. Headings and totals find their columns by position,
 * so they have to change together with the column list.
 */
#include "warehouse/RepOrdF.h"

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "printing/CodeBox.h"
#include "warehouse/Ordifor.h"

#include <QCheckBox>
#include <QRadioButton>

namespace {

constexpr double kLine = 4.5;

// Turns a missing window into an error with a message for the user instead of a null access.
// Tabella calls it while the base is being constructed, so without the window the report never
// comes into being.
TFOrdiFor &Form()
{
    if (FOrdiFor == nullptr)
        throw db::Error(QStringLiteral("Aprire \"Statistica Acquisti Fornitore\" per stampare."));
    return *FOrdiFor;
}

// Shared by the printed query and by RigheOrdF, so that the count and the listing cannot differ in
// their filter.
QString Righe(bool soloGiacenza)
{
    return soloGiacenza ? QStringLiteral("from Ordifor where ScorteQnt>0") : QStringLiteral("from Ordifor");
}

db::Query *Tabella()
{
    auto *query = new db::Query(Dati->Database3);
    // Sorting by rowid gives the rows a fixed order, where a plain select promises none.
    query->SetSQL(QStringLiteral("select * ") + Righe(Form().CheckBox1->isChecked()) +
                  QStringLiteral(" order by rowid"));
    return query;
}

} // namespace

namespace warehouse {

// The report itself reads Dati->Database3; the count agrees with it when `local` is that database
// and `soloGiacenza` matches the window's CheckBox1.
int RigheOrdF(db::Database &local, bool soloGiacenza)
{
    return local.SelectValue(QStringLiteral("select count(*) ") + Righe(soloGiacenza)).toInt();
}

} // namespace warehouse

TRepOrdF::TRepOrdF(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Statistiche Fornitore"), *Tabella(), true, true)
{
    // The cast relies on the db::Query that Tabella handed to the base; the new parent then makes
    // this form its owner.
    Table1 = static_cast<db::Query *>(&m_rows->Dataset());
    Table1->setParent(this);
    TFOrdiFor &form = Form();
    const bool unitari = form.RadioButton2->isChecked();
    // The five value columns print the value, or in the unit-price view the value per unit.
    struct Valore {
        // The calculated field to fill, then the table's value and quantity it comes from. They
        // point to string literals, so the handler may keep copies of them for as long as it
        // lives.
        const char *nome, *valore, *quantita;
    };
    const QList<Valore> valori{{"VACQ", "ACQACV", "ACQACQ"},
                               {"VAPQ", "ACQAPV", "ACQAPQ"},
                               {"VVCQ", "VENACV", "VENACQ"},
                               {"VVPQ", "VENAPV", "VENAPQ"},
                               {"VSCO", "SCORTEVAL", "SCORTEQNT"}};
    for (const Valore &v : valori)
        Table1->AddCalcField(QLatin1String(v.nome), db::FieldType::Float);
    // A null value leaves its column empty. Otherwise the value is copied or, in the unit-price
    // view, divided by the quantity: 150 over 60 prints 2.50, and a zero quantity prints 0 rather
    // than dividing.
    Table1->OnCalcFields = [valori, unitari](db::Dataset &ds) {
        for (const Valore &v : valori) {
            const db::Field &valore = ds.FieldByName(QLatin1String(v.valore));
            if (valore.IsNull()) continue;
            if (!unitari) {
                ds.FieldByName(QLatin1String(v.nome)).SetAsFloat(valore.AsFloat());
                continue;
            }
            const double quantita = ds.FieldByName(QLatin1String(v.quantita)).AsFloat();
            ds.FieldByName(QLatin1String(v.nome)).SetAsFloat(quantita != 0 ? valore.AsFloat() / quantita : 0);
        }
    };
    // Must follow the calculated fields and the handler, which the rows need as they are read.
    Table1->Open();
    QuickRep1.Description() = QStringList{QStringLiteral("Statistiche Fornitore"), QString()};

    const QString valore = unitari ? QStringLiteral("Prezzo") : QStringLiteral("Valore");
    const QString q = QString::fromUtf8("Quantità");
    // Counting from 0, the value columns are 3, 5, 7, 9 and 16. Those numbers recur in the group
    // headings, in the totals and in the test for the last column, so inserting or moving a column
    // here means changing them there.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_ART"), 16},
                {QStringLiteral("Descrizione"), QStringLiteral("DESCRIZ"), 26},
                {q, QStringLiteral("ACQACQ"), 13, true},
                {valore, QStringLiteral("VACQ"), 14, true},
                {q, QStringLiteral("ACQAPQ"), 13, true},
                {valore, QStringLiteral("VAPQ"), 14, true},
                {q, QStringLiteral("VENACQ"), 13, true},
                {valore, QStringLiteral("VVCQ"), 14, true},
                {q, QStringLiteral("VENAPQ"), 13, true},
                {valore, QStringLiteral("VVPQ"), 14, true},
                {QStringLiteral("Spread"), QStringLiteral("VENACS"), 11, true},
                {QStringLiteral("Data"), QStringLiteral("ULTFDATA"), 15},
                {q, QStringLiteral("ULTFQNT"), 13, true},
                {QStringLiteral("Costo Un."), QStringLiteral("ULTFVAL"), 13, true},
                {QStringLiteral("Fornitore"), QStringLiteral("ULTFCOD"), 15},
                {q, QStringLiteral("SCORTEQNT"), 13, true},
                {valore, QStringLiteral("VSCO"), 14, true}});
    // Seventeen columns across a landscape page: a smaller type for captions and lines, and the
    // quantity columns wide enough for their caption beside the value before them.
    for (rep::Band *banda : {QuickRep1.GetBand(rep::BandKind::ColumnHeader), QuickRep1.Detail()})
        for (const auto &element : banda->Elements())
            if (auto *testo = dynamic_cast<rep::TextElement *>(element.get())) testo->GetFont().size = 7;
    const QString maschera = QStringLiteral("#####0.00");
    rep::Band &dettaglio = *QuickRep1.Detail();
    // Lists the calculated fields by the names given in `valori`; a field renamed there needs the
    // new name here and in SetColumns.
    for (const char *campo : {"ACQACQ", "VACQ", "ACQAPQ", "VAPQ", "VENACQ", "VVCQ", "VENAPQ", "VVPQ",
                              "VENACS", "ULTFQNT", "ULTFVAL", "SCORTEQNT", "VSCO"})
        dettaglio.SetFieldMask(QLatin1String(campo), maschera);
    dettaglio.SetFieldMask(QStringLiteral("ULTFDATA"), QStringLiteral("dd/mm/yyyy"));
    // Code and description in red when the article sells below this year's cost.
    dettaglio.BeforePrint = [this](rep::PrintContext &) {
        // Val0 and Val1 are the first two columns. The colour is set for both outcomes because the
        // same elements print each line, and a red left from one row would carry over to the next.
        const bool perdita = Table1->FieldByName(QStringLiteral("VENACS")).AsFloat() < 0;
        for (const char *nome : {"Val0", "Val1"})
            if (auto *campo = dynamic_cast<rep::DataField *>(QuickRep1.Detail()->Find(QLatin1String(nome))))
                campo->GetFont().color = perdita ? QColor(Qt::red) : QColor(Qt::black);
    };

    // The column groups over the captions: purchases and sales of the two years, the last
    // purchase and the stock.
    rep::Band &colonne = *QuickRep1.GetBand(rep::BandKind::ColumnHeader);
    // The 10 mm added above the captions hold two rows of headings, at 0.5 and 5.5 mm, each 4.5 mm
    // high. The captions are moved before the headings are added, which would otherwise be shifted
    // as well.
    colonne.SetHeight(16);
    for (const auto &element : colonne.Elements())
        element->SetTop(element->Top() + 10);
    // Spans columns `da` to `a`, stopping 2 mm before the next column starts. Column 16 has no
    // successor, so its end is worked out from its own left edge: 16 less the 2 mm gap leaves the
    // 14 mm of the column.
    const auto gruppo = [&](const QString &nome, int da, int a, double alto, const QString &testo) {
        auto &etichetta = colonne.Add<rep::Label>(
            nome, ColumnLeft(da), alto,
            (a == 16 ? ColumnLeft(a) + 16 : ColumnLeft(a + 1)) - ColumnLeft(da) - 2, kLine, testo);
        etichetta.SetAlignment(rep::Align::Center);
        etichetta.GetFont().size = 7;
    };
    // The headings carry the window's own years, so they name the years that the window holds when
    // the report is built.
    const QString corrente = QString::number(form.AnnoCorrente);
    const QString precedente = QString::number(form.AnnoPrecedente);
    gruppo(QStringLiteral("Acquisti"), 2, 5, 0.5, QStringLiteral("Acquisti"));
    gruppo(QStringLiteral("AcquistiAC"), 2, 3, 5.5, corrente);
    gruppo(QStringLiteral("AcquistiAP"), 4, 5, 5.5, precedente);
    gruppo(QStringLiteral("Vendite"), 6, 9, 0.5, QStringLiteral("Vendite"));
    gruppo(QStringLiteral("VenditeAC"), 6, 7, 5.5, corrente);
    gruppo(QStringLiteral("VenditeAP"), 8, 9, 5.5, precedente);
    gruppo(QStringLiteral("Ultimo"), 11, 14, 0.5, QStringLiteral("Ultimo Acquisto"));
    gruppo(QStringLiteral("Scorte"), 15, 16, 0.5, QStringLiteral("Scorte"));

    // The supplier under the title.
    const double larghezza = QuickRep1.Page().BodyWidth();
    rep::Band &titolo = QuickRep1.AddBand(rep::BandKind::Title, 7);
    titolo
        .Add<rep::Label>(QStringLiteral("Fornitore"), 0, 1, larghezza, kLine, form.DBLookupComboBox1->Text())
        .SetAlignment(rep::Align::Center);

    // The totals count values in either view.
    rep::Band &sommario = QuickRep1.AddBand(rep::BandKind::Summary, 8);
    // Builds a frame with its top line switched on, which sets the totals apart from the last row.
    sommario.SetFrame([] {
        rep::Frame f;
        f.top = true;
        return f;
    }());
    sommario.Add<rep::Label>(QStringLiteral("Totali"), 0, 2, 40, kLine, QStringLiteral("Totali"))
        .GetFont()
        .bold = true;
    // The sums read the table's fields and not the calculated ones, which hold unit prices in one
    // of the views and could not be added up meaningfully.
    const QList<std::pair<QString, int>> somme{{QStringLiteral("ACQACV"), 3},
                                               {QStringLiteral("ACQAPV"), 5},
                                               {QStringLiteral("VENACV"), 7},
                                               {QStringLiteral("VENAPV"), 9},
                                               {QStringLiteral("SCORTEVAL"), 16}};
    // Each total ends where its value column ends (the value columns are 14 mm wide).
    for (const auto &[campo, colonna] : somme) {
        // Starting 10 mm before the column and 24 mm wide, the sum ends 14 mm after the column's
        // left edge, which is the column's right edge. The extra room to the left is for totals
        // longer than a single value.
        auto &somma = sommario.Add<rep::Expression>(QStringLiteral("Somma") + campo, ColumnLeft(colonna) - 10,
                                                    2, 24, kLine, QStringLiteral("SUM(%1)").arg(campo));
        somma.SetAlignment(rep::Align::Right);
        somma.SetMask(maschera);
        somma.GetFont().bold = true;
    }
}

TRepOrdF::~TRepOrdF() = default;
