/*
 * Builds the printed job-site statement of one customer and registers it as report 147. The
 * registered function finds the document search above the print request, gathers table names,
 * customer and period from it into a DatiEstratto, and refuses to print without them. The form's
 * constructor first runs its three queries, turning results into in-memory rows and adding up
 * totals. Only then does it lay out the bands, because section footers and the summary receive
 * their totals as finished text. The row sources belong to the form, while the report gets plain
 * pointers to them, so the form has to outlive the printing.
 */
#include "service/RepCommesse.h"

#include "app/Appearance.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "app/Settings.h"
#include "orders/RicDocFat.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/Elements.h"
#include "printing/Openers.h"
#include "printing/Periodo.h"
#include "service/PresenzeRegole.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace service {

namespace {

constexpr double kLine = 4.5;
const QString kImporto = QStringLiteral("###,###,##0.00");

// A table name cannot be bound as a query parameter, so it is joined into the SQL text as a quoted
// identifier.
QString Quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Turns an amount into whole ten-thousandths, halves rounding away from zero, so that sums of many
// lines carry no binary fraction error: 4.375 becomes 43750.
qint64 DiecimillesimiDi(double valore)
{
    return qint64(std::llround(valore * 10000));
}

QString Importo(double valore)
{
    return FormatFloat(kImporto, valore);
}

// Returns the label itself so that callers can chain a setting, such as right alignment for
// amounts.
rep::Label &Testo(rep::Band &band, const QString &nome, double left, double top, double width,
                  const QString &testo, bool grassetto = false)
{
    auto &label = band.Add<rep::Label>(nome, left, top, width, kLine, testo);
    label.GetFont().bold = grassetto;
    return label;
}

// The top is fixed at 0.5, the same offset the section headings use, so a column only has to match
// its heading in left and width.
rep::DataField &Campo(rep::Band &band, const QString &nome, double left, double width, const QString &campo,
                      bool destra = false)
{
    auto &field = band.Add<rep::DataField>(nome, left, 0.5, width, kLine, campo);
    if (destra) field.SetAlignment(rep::Align::Right);
    return field;
}

} // namespace

TRepCom::TRepCom(QObject *owner, TDati &dati, const DatiEstratto &e)
    : printing::ReportForm(owner), m_cliente(std::make_unique<rep::TableSource>()),
      m_materiale(std::make_unique<rep::TableSource>()), m_manodopera(std::make_unique<rep::TableSource>())
{
    // The material and labour tables are read from Database3, the customer from Database2; the two
    // connections are not interchangeable.
    db::Database &local = *dati.Database3;
    const QString divisa = app::Setting(QStringLiteral("DIVISA"));
    // The customer.
    QSqlQuery cliente = dati.Database2->Run(
        QStringLiteral("SELECT NOMINATIVO, AGGIUNTIVA, INDIRIZZO, CAP, CITTA FROM CLIENTI WHERE COD_CLI = ?"),
        {e.cliente});
    // Stays empty when the customer is not found, yet is still handed over as one row, so the
    // detail band that carries the address has exactly one record. The keys are upper-cased to
    // match the column names the fields ask for, and the 5 in the loop must follow the number of
    // selected columns.
    QVariantMap rigaCliente;
    if (db::Avanti(cliente))
        for (int i = 0; i < 5; ++i)
            rigaCliente.insert(cliente.record().fieldName(i).toUpper(), cliente.value(i));
    m_cliente->SetRows({rigaCliente});
    // The material, its value and the site expenses carried on each document's last line.
    double materiale = 0, cauzioni = 0;
    QList<QVariantMap> righeMateriale;
    // Values are read by position below, so the order of the selected columns matters: 0 is the
    // quantity, 3 the unit price, 4 the expenses. Sorting by rowid keeps the lines in the order of
    // the local table rather than by description or date.
    QSqlQuery m =
        local.Run(QStringLiteral("SELECT Confezione, Id_Mag, Descrizione, UnitarioIE, Cauzione FROM ") +
                  Quoted(e.materiale) + QStringLiteral(" ORDER BY rowid"));
    while (db::Avanti(m)) {
        const double valore = m.value(0).toDouble() * m.value(3).toDouble();
        materiale += valore;
        cauzioni += m.value(4).toDouble();
        // Value and expenses are added before the single rounding, so each line enters the taxable
        // total once. For 2.5 at 4.10 with expenses of 3, the value is 10.25 and the total grows
        // by 132500. The expenses do not appear in the printed line, only in the summary.
        TotaleImponibile += DiecimillesimiDi(valore + m.value(4).toDouble());
        righeMateriale << QVariantMap{
            {QStringLiteral("QUANTITA"), FormatFloat(QStringLiteral("#####0.00"), m.value(0).toDouble())},
            {QStringLiteral("UM"), m.value(1)},
            {QStringLiteral("DESCRIZIONE"), m.value(2)},
            {QStringLiteral("VALORE"), Importo(valore)}};
    }
    m_materiale->SetRows(righeMateriale);
    // The labour, by job, day and span.
    double manodopera = 0;
    int minutiTotali = 0;
    QList<QVariantMap> righeManodopera;
    // One output row stands for all table rows sharing job, day, start and end, and COUNT(*)
    // becomes the number of workers. Two rows for the same job from 08:00 to 12:00, 240 minutes
    // each, print as 2 workers and 480 minutes.
    QSqlQuery l = local.Run(
        QStringLiteral("SELECT Data, Inizio, Fine, Note, COUNT(*), SUM(Minuti), SUM(Importo) FROM ") +
        Quoted(e.manodopera) +
        QStringLiteral(" GROUP BY Note, Data, Inizio, Fine ORDER BY Note, Data, Inizio"));
    while (db::Avanti(l)) {
        // The sum is rounded to whole minutes before it is added, so the total hours in the footer
        // equal the sum of the printed rows. A null sum counts as zero.
        const int minuti = int(std::lround(l.value(5).toDouble()));
        minutiTotali += minuti;
        manodopera += l.value(6).toDouble();
        // Rounding happens once per group, on the summed amount. The rows below carry hours but no
        // money; the labour amount is printed only in the summary.
        TotaleImponibile += DiecimillesimiDi(l.value(6).toDouble());
        righeManodopera << QVariantMap{
            {QStringLiteral("GIORNO"), FormatDate(l.value(0).toDate())},
            {QStringLiteral("OPERE"), l.value(3)},
            {QStringLiteral("LAVORATORI"), l.value(4)},
            {QStringLiteral("ORE"), OreMinuti(minuti)},
            {QStringLiteral("ORARIO"), QString(QStringLiteral("Dalle ore ") + l.value(1).toString() +
                                               QStringLiteral(" alle ore ") + l.value(2).toString())}};
    }
    m_manodopera->SetRows(righeManodopera);

    rep::Report &r = QuickRep1;
    r.SetTitle(QStringLiteral("Estratto Conto Cantiere"));
    r.Description() = QStringList{QStringLiteral("Estratto Conto Cantiere"), QString()};
    r.Page().SetA4(rep::Orientation::Portrait);
    r.Page().SetMargins(10, 10, 10, 10);
    // A4 is 210 wide, so margins of 10 leave 190. The fixed positions rely on that: the address
    // fields start at 100 and end at 190, and columns measured from w move with the right edge.
    const double w = r.Page().BodyWidth();
    rep::Band &testa = r.AddBand(rep::BandKind::PageHeader, 32);
    // Created without text; the registered function calls CopiaTestiPagina on the report once the
    // constructor has finished, so the band must exist by then.
    testa.Add<rep::Label>(QStringLiteral("TestaPagina"), 0, 0, w, kLine).GetFont().size = 8;
    auto &logo =
        testa.Add<rep::Label>(QStringLiteral("Logo"), 0, 6, w, 8, app::Setting(QStringLiteral("USER_LOGO")));
    logo.GetFont().size = 14;
    logo.GetFont().bold = true;
    // Only the success flag of the conversion is used: a setting that is not a whole number leaves
    // the logo in its default colour.
    const QString colore = app::Setting(QStringLiteral("COLORELOGO")).trimmed();
    bool numero = false;
    colore.toLongLong(&numero);
    if (numero) logo.GetFont().color = app::ColourFromSetting(colore);
    auto &titolo = testa.Add<rep::Label>(QStringLiteral("Titolo"), 0, 16, w, 7,
                                         QStringLiteral("Estratto Conto Cantiere"));
    titolo.GetFont().size = 12;
    titolo.GetFont().bold = true;
    // Without the period option the typed dates are ignored and the heading runs up to the day of
    // printing.
    Testo(testa, QStringLiteral("Periodo"), 0, 25, w,
          e.soloPeriodo ? QString(QStringLiteral("Dal ") + e.dal + QStringLiteral(" al ") + e.al)
                        : QString(QStringLiteral("Fino al ") + FormatDate(QDate::currentDate())));

    rep::Band &cliente0 = r.SetDetail(m_cliente.get(), 30);
    Testo(cliente0, QStringLiteral("Spettle"), 100, 0, 20, QStringLiteral("Spett.le"));
    // Each name serves both as element name and as column of the customer row. The three fields
    // sit at 5, 10 and 15, which leaves 20 free for the postcode and city.
    const QStringList campi{QStringLiteral("NOMINATIVO"), QStringLiteral("AGGIUNTIVA"),
                            QStringLiteral("INDIRIZZO")};
    // A company's long name or address takes a smaller type rather than losing its end.
    for (int i = 0; i < campi.size(); ++i)
        cliente0.Add<rep::DataField>(campi.at(i), 100, 5 + i * 5, 90, kLine, campi.at(i)).SetShrinkTo(6);
    cliente0.Add<rep::DataField>(QStringLiteral("CAP"), 100, 20, 14, kLine, QStringLiteral("CAP"));
    cliente0.Add<rep::DataField>(QStringLiteral("CITTA"), 116, 20, 74, kLine, QStringLiteral("CITTA"));

    // Material comes before labour because the sub-details are added in that order. The left and
    // width of each field repeat those of its heading, so the two must be changed together.
    rep::SubDetail &mat = r.AddSubDetail(m_materiale.get(), 5);
    rep::Band &matTesta = mat.AddHeader(6);
    Testo(matTesta, QStringLiteral("MatTitolo"), 0, 0.5, 30, QStringLiteral("Materiale:"), true);
    Testo(matTesta, QStringLiteral("MatQuantita"), 32, 0.5, 20, QStringLiteral("Quantità"), true);
    Testo(matTesta, QStringLiteral("MatUm"), 54, 0.5, 10, QStringLiteral("Um"), true);
    Testo(matTesta, QStringLiteral("MatDescrizione"), 66, 0.5, 90, QStringLiteral("Descrizione materiale"),
          true);
    Testo(matTesta, QStringLiteral("MatImporti"), w - 30, 0.5, 30, QStringLiteral("Importi"), true)
        .SetAlignment(rep::Align::Right);
    Campo(mat, QStringLiteral("Quantita"), 32, 20, QStringLiteral("QUANTITA"), true);
    Campo(mat, QStringLiteral("Um"), 54, 10, QStringLiteral("UM"));
    Campo(mat, QStringLiteral("Descrizione"), 66, 90, QStringLiteral("DESCRIZIONE"));
    Campo(mat, QStringLiteral("Valore"), w - 30, 30, QStringLiteral("VALORE"), true);
    // The footer prints the sum of the unrounded line values, without the expenses.
    rep::Band &matPiede = mat.AddFooter(7);
    Testo(matPiede, QStringLiteral("MatTotaleLabel"), 66, 1, 60, QStringLiteral("Totale materiale"), true);
    Testo(matPiede, QStringLiteral("MatTotale"), w - 30, 1, 30, Importo(materiale), true)
        .SetAlignment(rep::Align::Right);

    rep::SubDetail &lav = r.AddSubDetail(m_manodopera.get(), 5);
    rep::Band &lavTesta = lav.AddHeader(6);
    Testo(lavTesta, QStringLiteral("LavTitolo"), 0, 0.5, 30, QStringLiteral("Manodopera:"), true);
    Testo(lavTesta, QStringLiteral("LavGiorno"), 30, 0.5, 22, QStringLiteral("Giorno"), true);
    Testo(lavTesta, QStringLiteral("LavOpere"), 54, 0.5, 40, QStringLiteral("Opere"), true);
    Testo(lavTesta, QStringLiteral("LavLavoratori"), 96, 0.5, 18, QStringLiteral("Lavoratori"), true);
    Testo(lavTesta, QStringLiteral("LavOre"), 116, 0.5, 16, QStringLiteral("Tot. Ore"), true);
    Testo(lavTesta, QStringLiteral("LavOrario"), 134, 0.5, w - 134, QStringLiteral("Ore lavorate"), true);
    Campo(lav, QStringLiteral("Giorno"), 30, 22, QStringLiteral("GIORNO"));
    Campo(lav, QStringLiteral("Opere"), 54, 40, QStringLiteral("OPERE"));
    Campo(lav, QStringLiteral("Lavoratori"), 96, 18, QStringLiteral("LAVORATORI"), true);
    Campo(lav, QStringLiteral("Ore"), 116, 16, QStringLiteral("ORE"), true);
    Campo(lav, QStringLiteral("Orario"), 134, w - 134, QStringLiteral("ORARIO"));
    // This section totals hours only, placed under the "Tot. Ore" column by using the same left
    // and width.
    rep::Band &lavPiede = lav.AddFooter(7);
    Testo(lavPiede, QStringLiteral("LavTotaleLabel"), 54, 1, 40, QStringLiteral("Totale ore"), true);
    Testo(lavPiede, QStringLiteral("LavTotale"), 116, 1, 16, OreMinuti(minutiTotali), true)
        .SetAlignment(rep::Align::Right);

    rep::Band &totali = r.AddBand(rep::BandKind::Summary, 34);
    Testo(totali, QStringLiteral("Riferimenti"), 0, 1, 60, QStringLiteral("Totale Riferimenti:"), true);
    // The order matters: the loop prints the entry at index 3 in bold as the grand total. That
    // entry is divided by 10000 to return from ten-thousandths, so 132500 prints as 13.25.
    const QList<QPair<QString, QString>> righe{
        {QStringLiteral("Materiale"), Importo(materiale)},
        {QStringLiteral("Manodopera"), Importo(manodopera)},
        {QStringLiteral("Gestione Cantiere + spese varie"), Importo(cauzioni)},
        {QStringLiteral("Totale imponibile"), FormatFloat(kImporto, double(TotaleImponibile) / 10000.0)}};
    // Lines fall at 7, 13, 19 and 25, the last ending at 29.5 inside the band's 34; a fifth at 31
    // would need a taller band.
    for (int i = 0; i < righe.size(); ++i) {
        Testo(totali, QStringLiteral("Voce%1").arg(i), 66, 7 + i * 6, 70, righe.at(i).first, i == 3);
        Testo(totali, QStringLiteral("Valore%1").arg(i), w - 48, 7 + i * 6, 30, righe.at(i).second, i == 3)
            .SetAlignment(rep::Align::Right);
        Testo(totali, QStringLiteral("Divisa%1").arg(i), w - 16, 7 + i * 6, 16, divisa);
    }

    rep::Band &piede = r.AddBand(rep::BandKind::PageFooter, 8);
    piede.Add<rep::Label>(QStringLiteral("PiediPagina"), 0, 2, w - 80, kLine).GetFont().size = 8;
    piede
        .Add<rep::SystemData>(QStringLiteral("Data"), w - 78, 2, 38, kLine, rep::SystemKind::Date,
                              QStringLiteral("Data "))
        .GetFont()
        .size = 8;
    piede
        .Add<rep::SystemData>(QStringLiteral("Pagina"), w - 38, 2, 38, kLine, rep::SystemKind::PageNumber,
                              QStringLiteral("Pagina "))
        .GetFont()
        .size = 8;
}

// Defined here because the header only forward-declares rep::TableSource, and destroying the
// unique_ptr members needs the complete type.
TRepCom::~TRepCom() = default;

void RegisterEstrattoReports()
{
    // Makes a repeated call harmless, since 147 is registered only once.
    if (app::IsRegistered(147)) return;
    printing::RegisterReport(147, [](const app::ReportContext &context) {
        // Climbs the parent chain from the print request's owner to the nearest document search,
        // which may be several levels up.
        TRicDoc *ricerca = nullptr;
        for (QObject *o = context.owner; o != nullptr && ricerca == nullptr; o = o->parent())
            ricerca = qobject_cast<TRicDoc *>(o);
        // The query must stand on a row because the customer code is read from it. A dynamic
        // property that was never set comes back invalid, which shows that the local tables were
        // not prepared.
        if (ricerca == nullptr || !ricerca->Query1->Active() || ricerca->Query1->IsEmpty() ||
            !ricerca->property(kProprietaMateriale).isValid() ||
            !ricerca->property(kProprietaManodopera).isValid())
            throw db::Error(
                QStringLiteral("Stampare l'estratto conto cantiere dalla \"Ricerca Documenti\"."));
        DatiEstratto e;
        e.materiale = ricerca->property(kProprietaMateriale).toString();
        e.manodopera = ricerca->property(kProprietaManodopera).toString();
        e.cliente = ricerca->Query1->FieldByName(QStringLiteral("COD_SUB")).AsInteger();
        e.soloPeriodo = ricerca->RadioButton2->isChecked();
        e.dal = printing::DataStampata(*ricerca->MaskEdit1);
        e.al = printing::DataStampata(*ricerca->MaskEdit2);
        auto *form = new TRepCom(context.owner, *Dati, e);
        printing::CopiaTestiPagina(form->QuickRep1, context);
        return form->Job();
    });
}

} // namespace service
