/*
 * Builds the printed registers and statistics of the cash closing. Each report opens its query
 * while the base class is being constructed, takes it back as Query1, and then sets columns,
 * masks, header lines and a summary band. Reports 124, 125 and 138 read the documents of one day
 * and need the closing window open, because date and balances come from it. Reports 126, 127, 148
 * and 149 read the stored statistics for the period chosen in the parameter dialog. The order
 * matters throughout: calculated fields before the opening, columns before masks, small type and
 * totals.
 */
#include "pos/RepChiusura.h"

#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/report/Report.h"
#include "pos/ChiusuraG.h"
#include "printing/Imposta.h"
#include "printing/Openers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <functional>

namespace pos {

// Code 0 gets a collective name instead of a number, while 3 gives "Operatore n. 3".
QString NomeOperatore(int operatore)
{
    return operatore == 0 ? QStringLiteral("Altri Operatori")
                          : QStringLiteral("Operatore n. ") + QString::number(operatore);
}

} // namespace pos

namespace {

constexpr double kLine = 4.5;
constexpr double kSpazio = 2; // between two columns, as the lists have it
// The amount columns of the registers: the eight payment kinds after the day's document and name,
// the nine amounts after the period's day or operator, across the page's 190 mm.
constexpr double kImporto = 15;
// The widths fill the page exactly. The period register has a first column of 28 and nine of 16,
// which make 172, and nine gaps of 2 bring that to 190. The day's register gets there with 22 + 30
// + 8 x 15 = 172 and the same gaps. Widening one column means narrowing another.
constexpr double kImportoPeriodo = 16;
const QString kImporti = QStringLiteral("###,###,##0.00");
const QString kPercentuali = QStringLiteral("##0.00");
// What a document collected, over the eight payment columns. Each is wrapped in coalesce because a
// single null would make the whole sum null, and the document would drop out of the "<>0" filters.
// The names carry no table prefix, so a table joined to fatture must not have columns with these
// names.
const QString kPagamenti =
    QStringLiteral("(coalesce(contanti,0)+coalesce(assegni,0)+coalesce(bancomat,0)+coalesce(cartecredito,0)+"
                   "coalesce(finanziamenti,0)+coalesce(utilizzocrediti,0)+coalesce(utilizzobuoni,0)+"
                   "coalesce(sospeso,0))");

// The day's reports call this while building their query, so without the window the error is
// raised before any part of the layout exists.
TFChiusuraG &Chiusura()
{
    if (FChiusuraG == nullptr) throw db::Error(QStringLiteral("Aprire \"Chiusura Giornata\" per stampare."));
    return *FChiusuraG;
}

// Calculated fields are declared before the first opening: `prima` declares them.
db::Query *Aperta(const QString &sql, const QVariantList &valori,
                  const std::function<void(db::Query &)> &prima = {})
{
    // The statements here carry no "?" inside a literal: each one becomes a named parameter.
    QString nominata;
    // Numbers the marks in order of appearance: "datadoc>=? and datadoc<?" becomes "datadoc>=:p0
    // and datadoc<:p1". The values are bound by the same index, so their order and number must
    // follow the text.
    int n = 0;
    for (const QChar c : sql)
        nominata += c == QLatin1Char('?') ? QStringLiteral(":p%1").arg(n++) : QString(c);
    // Created without a parent. The report that receives the query makes itself the parent in its
    // constructor and so frees it.
    auto *query = new db::Query(Dati->Database2);
    query->SetSQL(nominata);
    if (prima) prima(*query);
    for (int i = 0; i < valori.size(); ++i)
        query->ParamByName(QStringLiteral("p%1").arg(i)).SetValue(valori[i]);
    query->Open();
    return query;
}

// The day as the day's queries bind it: from its midnight to the next.
QVariantList Giorno(const QDate &data)
{
    // The second bound is exclusive and goes with "datadoc<?". For 5 March the range runs from 5
    // March 00:00 up to but not including 6 March 00:00, so a document of 23:59:59 counts and one
    // of the next midnight does not.
    return {QDateTime(data, QTime(0, 0)), QDateTime(data.addDays(1), QTime(0, 0))};
}

// A share of a total the program knows, 0 without a total. Computed in double precision: the
// server's exact numbers keep only the scale of their operands, so a count of receipts times 100.0
// over a whole total would drop every decimal past the first (9,0 for 9,09).
QString Quota(const QString &valore, double totale)
{
    // Returns SQL text, not a number. With the column scontrini and a total of 11 it yields an
    // expression that gives 9.09 for one receipt. A total of 0 becomes the constant "0", which
    // keeps a division by zero out of the statement. Seventeen significant digits are enough to
    // carry a double into the text without loss.
    return totale == 0 ? QStringLiteral("0")
                       : QStringLiteral("cast(%1 as double precision)*100/cast(%2 as double precision)")
                             .arg(valore, QString::number(totale, 'g', 17));
}

// Operators print by name; days and hours as they are.
void ChiaveStampata(db::Query &query, bool operatore, bool ora)
{
    // The query returns the grouping key as CHIAVE; VOCE is its printable form and the field that
    // the first column shows.
    query.AddCalcField(QStringLiteral("VOCE"), db::FieldType::String, 30);
    // The two flags are captured by value because the handler runs later, while the rows are read,
    // when this function's parameters are gone.
    query.OnCalcFields = [operatore, ora](db::Dataset &ds) {
        const db::Field &chiave = ds.FieldByName(QStringLiteral("CHIAVE"));
        QString voce;
        // The operator flag is tested first, so it wins when both are set, as in report 149. Hour
        // 9 prints as "09", and with neither flag the key is taken as a date.
        if (operatore)
            voce = pos::NomeOperatore(chiave.AsInteger());
        else if (ora)
            voce = QStringLiteral("%1").arg(chiave.AsInteger(), 2, 10, QLatin1Char('0'));
        else
            voce = FormatDate(chiave.AsDate());
        ds.FieldByName(QStringLiteral("VOCE")).SetAsString(voce);
    };
}

// The period of the report-parameter dialog: the where line and its text.
struct Periodo {
    // False means no limit on the dates; inizio and fine are then unset and stay out of both the
    // condition and the values.
    bool solo = false;
    QDate inizio, fine;
    QString Testo() const
    {
        return solo ? QStringLiteral("Dal ") + FormatDate(inizio) + QStringLiteral(" al ") + FormatDate(fine)
                    : QStringLiteral("Tutti i movimenti");
    }
    // Both forms begin with a complete condition, so that `altro` can start with " and ". With a
    // period and " and venduto<>0" the result is "where data>=? and data<=? and venduto<>0". Here
    // the last day is included by "<=", unlike the exclusive bound of the day's queries.
    QString Dove(const QString &altro = QString()) const
    {
        return (solo ? QStringLiteral("where data>=? and data<=?")
                     : QStringLiteral("where data is not null")) +
               altro;
    }
    // Must match the marks that Dove writes: two values with a period, none without.
    QVariantList Valori() const { return solo ? QVariantList{inizio, fine} : QVariantList{}; }
};

// Without the dialog, or with its period choice unchecked, the report covers the whole table. The
// reports call this several times while they are built, for the condition, the values and the
// heading, and the three agree because they read the same dialog settings.
Periodo PeriodoImposta()
{
    Periodo periodo;
    if (FImposta != nullptr && FImposta->RadioButton2->isChecked()) {
        periodo.solo = true;
        periodo.inizio = FImposta->DataInizio.date();
        periodo.fine = FImposta->DataFine.date();
    }
    return periodo;
}

// Returns the label, which the band keeps, so that the caller can go on to set its font.
rep::Label &Riga(rep::Band &banda, const QString &nome, double sinistra, double alto, double largo,
                 const QString &testo, bool destra = false)
{
    auto &label = banda.Add<rep::Label>(nome, sinistra, alto, largo, kLine, testo);
    if (destra) label.SetAlignment(rep::Align::Right);
    return label;
}

// The summary line of sums under the columns given.
rep::Band &Totali(rep::Report &report, double alto, const QString &titolo, double larghezzaTitolo,
                  const QList<std::pair<QString, double>> &somme, double larghezza)
{
    // The band is handed back to the caller, which is how the day's register adds its further
    // lines beneath the sums.
    rep::Band &sommario = report.AddBand(rep::BandKind::Summary, alto);
    sommario.SetFrame([] {
        rep::Frame f;
        f.top = true;
        return f;
    }());
    Riga(sommario, QStringLiteral("TitoloTotali"), 0, 1, larghezzaTitolo, titolo).GetFont().bold = true;
    // Field and left edge travel together. CONTANTI, for example, becomes an element named
    // "SommaCONTANTI" that prints SUM(CONTANTI) at the left edge of its column.
    for (const auto &[campo, sinistra] : somme) {
        auto &somma = sommario.Add<rep::Expression>(QStringLiteral("Somma") + campo, sinistra, 1, larghezza,
                                                    kLine, QStringLiteral("SUM(%1)").arg(campo));
        somma.SetAlignment(rep::Align::Right);
        somma.SetMask(kImporti);
        // At the size of the amounts above it, so that a sum as wide as the column still fits.
        somma.GetFont().size = 7;
        somma.GetFont().bold = true;
    }
    return sommario;
}

// Shrinks the text elements that the two bands hold at this moment, so it has to run after
// SetColumns. Whatever is added to them later must set its own size. Elements that are not text
// are passed over by the cast.
void Piccolo(rep::Report &report)
{
    for (rep::Band *banda : {report.GetBand(rep::BandKind::ColumnHeader), report.Detail()})
        for (const auto &element : banda->Elements())
            if (auto *testo = dynamic_cast<rep::TextElement *>(element.get())) testo->GetFont().size = 7;
}

// In the order of the day's register from its third column on. The totals are placed by position,
// so a change of order here must be made in SetColumns as well.
const QStringList kColonnePagamenti{QStringLiteral("CONTANTI"),        QStringLiteral("ASSEGNI"),
                                    QStringLiteral("BANCOMAT"),        QStringLiteral("CARTECREDITO"),
                                    QStringLiteral("FINANZIAMENTI"),   QStringLiteral("UTILIZZOBUONI"),
                                    QStringLiteral("UTILIZZOCREDITI"), QStringLiteral("SOSPESO")};

} // namespace

// ---- 124 ------------------------------------------------------------------------------------

TRepGiorn::TRepGiorn(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Registro Cassa"),
                 *Aperta(QStringLiteral("select case when coalesce(f.documento,'')='' then f.tipodoc "
                                        "else f.documento||' n. '||f.numdoc end as causale,c.nominativo,"
                                        "f.contanti,f.assegni,f.bancomat,f.cartecredito,f.finanziamenti,"
                                        "f.utilizzobuoni,f.utilizzocrediti,f.sospeso,") +
                             kPagamenti +
                             QStringLiteral(" as pagato,1 as righe from fatture f left join clienti c "
                                            "on c.cod_cli=f.codice where f.datadoc>=? and f.datadoc<? "
                                            "and ") +
                             kPagamenti + QStringLiteral("<>0 order by f.serieprima"),
                         Giorno(Chiusura().Data())),
                 true)
{
    // The base class holds the rows as a general dataset. The cast is valid because Aperta created
    // a db::Query. The statement leaves out documents whose eight payments add up to 0, and names
    // a document by its type alone when it has no description.
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    // From here on the report owns the query, which is deleted along with it.
    Query1->setParent(this);
    TFChiusuraG &chiusura = Chiusura();
    // Chooses between one line per document and a register with nothing but totals. Both run the
    // same query.
    const bool analitica = chiusura.CheckBox2->isChecked();
    const QString data = FormatDate(chiusura.Data());
    QuickRep1.Description() = QStringList{QStringLiteral("Registro Cassa"), QStringLiteral("del ") + data};
    rep::Band &testata = *QuickRep1.GetBand(rep::BandKind::PageHeader);
    Riga(testata, QStringLiteral("Data"), 0, 16, 60, QStringLiteral("Del ") + data);
    if (chiusura.ProForma())
        Riga(testata, QStringLiteral("ProForma"), 130, 16, 60, QStringLiteral("Chiusura Pro Forma"), true)
            .GetFont()
            .bold = true;

    // In the summary register the first two columns lose caption and field but keep their widths.
    // The amounts therefore stand at the same place in both forms, and the positions computed
    // below serve both.
    SetColumns({{analitica ? QStringLiteral("Causale") : QString(),
                 analitica ? QStringLiteral("CAUSALE") : QString(), 22},
                {analitica ? QStringLiteral("Nominativo") : QString(),
                 analitica ? QStringLiteral("NOMINATIVO") : QString(), 30},
                {QStringLiteral("Contante"), QStringLiteral("CONTANTI"), kImporto, true},
                {QStringLiteral("Assegni"), QStringLiteral("ASSEGNI"), kImporto, true},
                {QStringLiteral("Bancomat"), QStringLiteral("BANCOMAT"), kImporto, true},
                {QStringLiteral("Carte Cred"), QStringLiteral("CARTECREDITO"), kImporto, true},
                {QStringLiteral("Finanziam."), QStringLiteral("FINANZIAMENTI"), kImporto, true},
                {QStringLiteral("Uti.Buoni"), QStringLiteral("UTILIZZOBUONI"), kImporto, true},
                {QStringLiteral("U.Crediti"), QStringLiteral("UTILIZZOCREDITI"), kImporto, true},
                {QStringLiteral("Sospesi"), QStringLiteral("SOSPESO"), kImporto, true}});
    for (const QString &campo : kColonnePagamenti)
        QuickRep1.Detail()->SetFieldMask(campo, kImporti);
    Piccolo(QuickRep1);
    // The summary register draws no document lines, yet its totals add every one of them: the
    // lines still run, with nothing to draw.
    if (!analitica) {
        // Hiding the elements is not enough, since the band would still take up its height for
        // each document; the height is set to 0 as well. The band itself must stay, because SUM
        // and COUNT go through its rows.
        rep::Band &righe = *QuickRep1.Detail();
        for (const auto &element : righe.Elements())
            element->SetVisible(false);
        righe.SetHeight(0);
    }

    // What the last closing left, before the documents.
    rep::Band &titolo = QuickRep1.AddBand(rep::BandKind::Title, 7);
    // The opening balances go under the cash and cheque columns, which are columns 2 and 3
    // counting from 0.
    Riga(titolo, QStringLiteral("RestaPrecedente"), 0, 1, 50, QStringLiteral("Resta precedente"));
    Riga(titolo, QStringLiteral("PrecContanti"), ColumnLeft(2), 1, kImporto,
         FormatFloat(kImporti, chiusura.RestaPrecedenteContanti.ToDouble()), true);
    Riga(titolo, QStringLiteral("PrecAssegni"), ColumnLeft(3), 1, kImporto,
         FormatFloat(kImporti, chiusura.RestaPrecedenteAssegni.ToDouble()), true);

    QList<std::pair<QString, double>> somme;
    // Shifted by two because columns 0 and 1 are the document and the name.
    for (int i = 0; i < kColonnePagamenti.size(); ++i)
        somme.append({kColonnePagamenti[i], ColumnLeft(i + 2)});
    // The height holds four lines, at 1, 7, 13 and 19. The last ends at 23.5, within the 26 given.
    rep::Band &sommario = Totali(QuickRep1, 26, QStringLiteral("Totali Giornata"), 30, somme, kImporto);
    // The total of the eight and the count of lines. The summary register prints them under the
    // first two columns, captioned "Venduto" and "Movimenti" there; the analytic one, whose first
    // columns are the documents', on a line of their own with those words beside them.
    struct {
        // With columns of 22 and 30 and gaps of 2, the second column starts at 24. In the summary
        // register the total then takes 0 to 28 and the count 30 to 50, both clear of the first
        // amount at 56.
        double left, width;
    } venduto{ColumnLeft(0), 28}, movimenti{ColumnLeft(1) + 6, 20};
    if (analitica) {
        Riga(sommario, QStringLiteral("TitoloPagato"), 0, 7, ColumnLeft(1) - kSpazio,
             QStringLiteral("Venduto"));
        // From the second column up to the gap before the third: 56 - 2 - 24 gives a width of 30.
        venduto = {ColumnLeft(1), ColumnLeft(2) - kSpazio - ColumnLeft(1)};
        const double etichetta = 18; // "Movimenti" at the summary's size
        Riga(sommario, QStringLiteral("TitoloRighe"), ColumnLeft(2), 7, etichetta,
             QStringLiteral("Movimenti"));
        const double conta = ColumnLeft(2) + etichetta + kSpazio;
        // The count begins after its caption, at 56 + 18 + 2 = 76, and ends before the fifth
        // column, which starts at 90. That leaves a width of 12.
        movimenti = {conta, ColumnLeft(4) - kSpazio - conta};
    } else {
        rep::Band &titoli = *QuickRep1.GetBand(rep::BandKind::ColumnHeader);
        // In the type of the captions they stand in for.
        for (rep::Label *didascalia : {&Riga(titoli, QStringLiteral("Venduto"), venduto.left, 1,
                                             venduto.width, QStringLiteral("Venduto"), true),
                                       &Riga(titoli, QStringLiteral("Movimenti"), movimenti.left, 1,
                                             movimenti.width, QStringLiteral("Movimenti"), true)}) {
            // Piccolo ran before these two captions existed, so they get the small size here.
            didascalia->GetFont().size = 7;
            didascalia->GetFont().bold = true;
        }
    }
    // PAGATO is computed by the query and has no column of its own. It already adds the eight
    // kinds of a document, so its sum is the total of the sums on the line above.
    auto &pagato = sommario.Add<rep::Expression>(QStringLiteral("SommaPagato"), venduto.left, 7,
                                                 venduto.width, kLine, QStringLiteral("SUM(PAGATO)"));
    pagato.SetAlignment(rep::Align::Right);
    pagato.SetMask(kImporti);
    // Counts the rows that pass through the detail band, including those of the summary register,
    // where nothing is drawn.
    auto &righe = sommario.Add<rep::Expression>(QStringLiteral("SommaRighe"), movimenti.left, 7,
                                                movimenti.width, kLine, QStringLiteral("COUNT"));
    righe.SetAlignment(rep::Align::Right);
    Riga(sommario, QStringLiteral("RestaFinale"), 0, 13, 50, QStringLiteral("Resta finale"));
    // The closing balances and the withdrawal are printed as the window's fields show them,
    // without being computed again, so paper and screen agree.
    Riga(sommario, QStringLiteral("RestaContanti"), ColumnLeft(2), 13, kImporto, chiusura.DBEdit10->text(),
         true);
    Riga(sommario, QStringLiteral("RestaAssegni"), ColumnLeft(3), 13, kImporto, chiusura.DBEdit11->text(),
         true);
    Riga(sommario, QStringLiteral("Prelevamento"), 0, 19, 60, QStringLiteral("IMPORTO PRELEVAMENTO"))
        .GetFont()
        .bold = true;
    Riga(sommario, QStringLiteral("ImportoPrelevamento"), ColumnLeft(2), 19, 34, chiusura.DBEdit12->text(),
         true)
        .GetFont()
        .bold = true;
}

TRepGiorn::~TRepGiorn() = default;

// ---- 125 ------------------------------------------------------------------------------------

namespace {

// Groups in an inner select and computes in the outer one, because the shares and the average work
// on the grouped sums by their aliases. With a total of 1000.00 over 20 receipts, an hour that
// sold 250.00 in 5 receipts gets shares of 25 and 25 and an average of 50.00. The key appears in
// both selects and in the grouping, so `da` must select it under the same name. The marks in
// `dove` pass through unchanged for Aperta to number.
QString SqlStatistiche(const QString &chiave, const QString &da, const QString &dove, double venduto,
                       double scontrini)
{
    return QStringLiteral(
               "select %1 as chiave,venduto,%2 as quotav,scontrini,%3 as quotas,"
               "case when scontrini=0 then 0 else venduto/scontrini end as media from (%4 %5 group by %1) "
               "order by chiave")
        .arg(chiave, Quota(QStringLiteral("venduto"), venduto), Quota(QStringLiteral("scontrini"), scontrini),
             da, dove);
}

// The summary of the statistics: sold and receipts, their shares of the totals the
// percentages stand on, and the average receipt.
void TotaliStatistiche(rep::Report &report, const QList<double> &sinistra, double venduto, int scontrini,
                       double baseVenduto, double baseScontrini)
{
    // The sums arrive already computed, so this band prints fixed texts and not SUM expressions.
    // The shares and the average cannot be obtained by adding up the lines.
    rep::Band &sommario = report.AddBand(rep::BandKind::Summary, 8);
    sommario.SetFrame([] {
        rep::Frame f;
        f.top = true;
        return f;
    }());
    // Finds a column's left edge by name. The list of names must follow the order of the positions
    // the caller passes; a name that is not in it would land at 0, on top of the title.
    const auto colonna = [&](const char *campo) {
        static const QStringList campi{QStringLiteral("VENDUTO"), QStringLiteral("QUOTAV"),
                                       QStringLiteral("SCONTRINI"), QStringLiteral("QUOTAS"),
                                       QStringLiteral("MEDIA")};
        return sinistra.value(campi.indexOf(QLatin1String(campo)));
    };
    Riga(sommario, QStringLiteral("TitoloTotali"), 0, 1, 20, QStringLiteral("Totali")).GetFont().bold = true;
    Riga(sommario, QStringLiteral("TotaleVenduto"), colonna("VENDUTO"), 1, 33, FormatFloat(kImporti, venduto),
         true);
    // The share of the base that the line percentages use. It reads 100 when the listed sales add
    // up to that base, and 0 when there is no base.
    Riga(sommario, QStringLiteral("TotaleQuotaV"), colonna("QUOTAV"), 1, 23,
         FormatFloat(kPercentuali, baseVenduto == 0 ? 0 : venduto * 100 / baseVenduto), true);
    Riga(sommario, QStringLiteral("TotaleScontrini"), colonna("SCONTRINI"), 1, 23, QString::number(scontrini),
         true);
    Riga(sommario, QStringLiteral("TotaleQuotaS"), colonna("QUOTAS"), 1, 23,
         FormatFloat(kPercentuali, baseScontrini == 0 ? 0 : scontrini * 100.0 / baseScontrini), true);
    // The average over the whole, not the average of the averages. 250.00 in 5 receipts and 100.00
    // in 1 give 350 / 6 = 58.33, although the lines show 50.00 and 100.00.
    Riga(sommario, QStringLiteral("TotaleMedia"), colonna("MEDIA"), 1, 33,
         FormatFloat(kImporti, scontrini == 0 ? 0 : venduto / scontrini), true);
}

} // namespace

// An hour's sales are what its documents collected, on the same footing as the day's takings its
// share stands on: an invoice that used a credit counts that credit, not its whole total, which
// stays on its due dates.
TRepStatV::TRepStatV(QObject *owner)
    : TRepElenco(
          owner, QStringLiteral("Chiusura Giornata"),
          *Aperta(SqlStatistiche(QStringLiteral("oravendita"),
                                 QStringLiteral("select oravendita,sum(") + kPagamenti +
                                     QStringLiteral(") as venduto,count(*) as scontrini from fatture"),
                                 QStringLiteral("where ") + kPagamenti +
                                     QStringLiteral("<>0 and datadoc>=? and datadoc<?"),
                                 Chiusura().Query1().Giornata().ToDouble(), Chiusura().Query1().scontrini),
                  Giorno(Chiusura().Data()), [](db::Query &q) { ChiaveStampata(q, false, true); }),
          true)
{
    // The statement was built with the closing window's takings and receipt count as the totals of
    // the shares, so these figures must be up to date before the report is created.
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    TFChiusuraG &chiusura = Chiusura();
    const QString data = FormatDate(chiusura.Data());
    QuickRep1.Description() = QStringList{QStringLiteral("Chiusura Giornata"), QStringLiteral("del ") + data};
    rep::Band &testata = *QuickRep1.GetBand(rep::BandKind::PageHeader);
    Riga(testata, QStringLiteral("Presenze"), 0, 16, 60, QStringLiteral("Presenze del ") + data);
    if (chiusura.ProForma())
        Riga(testata, QStringLiteral("ProForma"), 130, 16, 60, QStringLiteral("Pro Forma"), true)
            .GetFont()
            .bold = true;
    // VOCE, not CHIAVE, so that the hours print with two digits.
    SetColumns({{QStringLiteral("Ora"), QStringLiteral("VOCE"), 20},
                {QStringLiteral("Importo Venduto"), QStringLiteral("VENDUTO"), 34, true},
                {QStringLiteral("% su Tot."), QStringLiteral("QUOTAV"), 24, true},
                {QStringLiteral("Scontrini"), QStringLiteral("SCONTRINI"), 24, true},
                {QStringLiteral("% su Tot."), QStringLiteral("QUOTAS"), 24, true},
                {QStringLiteral("Media Scontrino"), QStringLiteral("MEDIA"), 34, true}});
    rep::Band &dettaglio = *QuickRep1.Detail();
    dettaglio.SetFieldMask(QStringLiteral("VENDUTO"), kImporti);
    dettaglio.SetFieldMask(QStringLiteral("MEDIA"), kImporti);
    dettaglio.SetFieldMask(QStringLiteral("QUOTAV"), kPercentuali);
    dettaglio.SetFieldMask(QStringLiteral("QUOTAS"), kPercentuali);
    // Repeats the condition of the lines without the grouping, so its sum and count cover exactly
    // the documents that the hours are made of.
    QSqlQuery totali = Dati->Database2->Run(
        QStringLiteral("select sum(") + kPagamenti + QStringLiteral("),count(*) from fatture where ") +
            kPagamenti + QStringLiteral("<>0 and datadoc>=? and datadoc<?"),
        Giorno(chiusura.Data()));
    // Moves to the single row that an aggregate returns. On a day without documents the sum is
    // null and reads as 0.
    db::Avanti(totali);
    // The documents' own totals are set against the closing window's figures, which are also the
    // base of the line shares.
    TotaliStatistiche(QuickRep1, {ColumnLeft(1), ColumnLeft(2), ColumnLeft(3), ColumnLeft(4), ColumnLeft(5)},
                      totali.value(0).toDouble(), totali.value(1).toInt(),
                      chiusura.Query1().Giornata().ToDouble(), chiusura.Query1().scontrini);
}

TRepStatV::~TRepStatV() = default;

// ---- 138 ------------------------------------------------------------------------------------

TRepSbi::TRepSbi(QObject *owner)
    : TRepElenco(
          owner, QStringLiteral("Movimenti Sbilanciati"),
          *Aperta(
              QStringLiteral(
                  "select distinct f.serieprima,f.tipodoc||' n.'||f.numdoc as causale,f.totale,f.contanti,"
                  "f.assegni,f.bancomat,f.cartecredito,f.finanziamenti,f.utilizzobuoni,f.utilizzocrediti "
                  "from fatture f,magazzino m where f.datadoc>=? and f.datadoc<? and "
                  "cast((f.contanti+f.assegni+f.bancomat+f.cartecredito+f.finanziamenti+f.utilizzocrediti+"
                  "f.utilizzobuoni+f.sospeso)*100 as integer)<>cast(f.totale*100 as integer) and "
                  "f.serieprima=m.serieprima and m.calcola='S' and f.soggetto='Clienti' "
                  "order by f.serieprima"),
              Giorno(Chiusura().Data())),
          true)
{
    // Payments and total are compared as whole cents: 10.00 collected against a total of 10.01 is
    // 1000 against 1001 and gets listed. The join with magazzino repeats a document for each of
    // its matching rows, and distinct folds them back into one. With serieprima in the select, two
    // documents that have the same text and amounts remain separate.
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    const QString data = FormatDate(Chiusura().Data());
    QuickRep1.Description() =
        QStringList{QStringLiteral("Movimenti Sbilanciati"), QStringLiteral("del ") + data};
    Riga(*QuickRep1.GetBand(rep::BandKind::PageHeader), QStringLiteral("Data"), 0, 16, 60,
         QStringLiteral("Del ") + data);
    // These widths also fill the page: 28 + 20 + 7 x 18 = 174, plus eight gaps of 2, is 190.
    SetColumns({{QStringLiteral("Venduto"), QStringLiteral("CAUSALE"), 28},
                {QStringLiteral("Importo"), QStringLiteral("TOTALE"), 20, true},
                {QStringLiteral("Contante"), QStringLiteral("CONTANTI"), 18, true},
                {QStringLiteral("Assegni"), QStringLiteral("ASSEGNI"), 18, true},
                {QStringLiteral("Bancomat"), QStringLiteral("BANCOMAT"), 18, true},
                {QStringLiteral("Carte Cred"), QStringLiteral("CARTECREDITO"), 18, true},
                {QStringLiteral("Finanziam."), QStringLiteral("FINANZIAMENTI"), 18, true},
                {QStringLiteral("Util. Buoni"), QStringLiteral("UTILIZZOBUONI"), 18, true},
                {QStringLiteral("Util. Crediti"), QStringLiteral("UTILIZZOCREDITI"), 18, true}});
    for (const char *campo : {"TOTALE", "CONTANTI", "ASSEGNI", "BANCOMAT", "CARTECREDITO", "FINANZIAMENTI",
                              "UTILIZZOBUONI", "UTILIZZOCREDITI"})
        QuickRep1.Detail()->SetFieldMask(QLatin1String(campo), kImporti);
    // After SetColumns, which creates the elements that it shrinks.
    Piccolo(QuickRep1);
}

TRepSbi::~TRepSbi() = default;

// ---- 126 and 148 ----------------------------------------------------------------------------

namespace {

// The report code alone decides the grouping: 148 and 149 go by operator, 126 by date and 127 by
// hour.
bool PerOperatore(const app::ReportContext &context)
{
    return context.codiceReport == 148 || context.codiceReport == 149;
}

} // namespace

// One class serves both codes, and the key column is put into the select, the grouping and the
// order together. The key's name comes from the two constants here and not from user input; the
// dates are bound as values. The lambda may hold `context` by reference because Aperta calls it
// before returning.
TRepPer::TRepPer(QObject *owner, const app::ReportContext &context)
    : TRepElenco(
          owner, QStringLiteral("Registro Cassa Periodo"),
          *Aperta(
              QStringLiteral("select %1 as chiave,SUM(totale) AS totale,SUM(contanti) AS contanti,"
                             "SUM(assegni) AS assegni,SUM(bancomat) AS bancomat,"
                             "SUM(cartecredito) AS cartecredito,SUM(finanziamenti) AS finanziamenti,"
                             "SUM(utilizzocrediti) AS utilizzocrediti,SUM(utilizzobuoni) AS utilizzobuoni,"
                             "SUM(sospeso) AS sospeso from statchiusure %2 group by %1 order by %1")
                  .arg(PerOperatore(context) ? QStringLiteral("operatore") : QStringLiteral("data"),
                       PeriodoImposta().Dove()),
              PeriodoImposta().Valori(),
              [&](db::Query &q) { ChiaveStampata(q, PerOperatore(context), false); }),
          true)
{
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    const bool operatore = PerOperatore(context);
    const QString periodo = PeriodoImposta().Testo();
    QuickRep1.Description() = QStringList{QStringLiteral("Registro Cassa "), periodo};
    Riga(*QuickRep1.GetBand(rep::BandKind::PageHeader), QStringLiteral("Periodo"), 0, 16, 80, periodo);
    // The first column prints VOCE, which holds the operator's name or the formatted date
    // according to the same test that chose the key.
    SetColumns(
        {{operatore ? QStringLiteral("Operatore") : QStringLiteral("Data"), QStringLiteral("VOCE"), 28},
         {QStringLiteral("Venduto"), QStringLiteral("TOTALE"), kImportoPeriodo, true},
         {QStringLiteral("Contante"), QStringLiteral("CONTANTI"), kImportoPeriodo, true},
         {QStringLiteral("Assegni"), QStringLiteral("ASSEGNI"), kImportoPeriodo, true},
         {QStringLiteral("Bancomat"), QStringLiteral("BANCOMAT"), kImportoPeriodo, true},
         {QStringLiteral("Carte Cred."), QStringLiteral("CARTECREDITO"), kImportoPeriodo, true},
         {QStringLiteral("Finanziam."), QStringLiteral("FINANZIAMENTI"), kImportoPeriodo, true},
         {QStringLiteral("Util.Buoni"), QStringLiteral("UTILIZZOBUONI"), kImportoPeriodo, true},
         {QStringLiteral("Util.Crediti"), QStringLiteral("UTILIZZOCREDITI"), kImportoPeriodo, true},
         {QStringLiteral("Sospesi"), QStringLiteral("SOSPESO"), kImportoPeriodo, true}});
    QList<std::pair<QString, double>> somme;
    // Must list the fields in the order of the columns above, starting from the second, because
    // masks and sums are placed by index.
    const QStringList campi{
        QStringLiteral("TOTALE"),        QStringLiteral("CONTANTI"),        QStringLiteral("ASSEGNI"),
        QStringLiteral("BANCOMAT"),      QStringLiteral("CARTECREDITO"),    QStringLiteral("FINANZIAMENTI"),
        QStringLiteral("UTILIZZOBUONI"), QStringLiteral("UTILIZZOCREDITI"), QStringLiteral("SOSPESO")};
    for (int i = 0; i < campi.size(); ++i) {
        QuickRep1.Detail()->SetFieldMask(campi[i], kImporti);
        // Shifted by one, since just the first column is not an amount; TOTALE goes to column 1
        // and SOSPESO to column 9.
        somme.append({campi[i], ColumnLeft(i + 1)});
    }
    Piccolo(QuickRep1);
    // The title is as wide as the first column, 28, so it ends before the first sum.
    Totali(QuickRep1, 8, QStringLiteral("Totali Periodo"), 28, somme, kImportoPeriodo);
}

TRepPer::~TRepPer() = default;

// ---- 127 and 149 ----------------------------------------------------------------------------

namespace {

// The sales and receipts of the chosen period, which serve as the base of the shares. With no rows
// in the period both sums are null and come out as 0, and Quota then writes a constant 0 instead
// of a division.
std::pair<double, int> TotaliPeriodo()
{
    const Periodo periodo = PeriodoImposta();
    QSqlQuery q = Dati->Database2->Run(
        QStringLiteral("select sum(venduto) as venduto,sum(scontrini) as scontrini from statperiodo ") +
            periodo.Dove(),
        periodo.Valori());
    return db::Avanti(q) ? std::pair{q.value(0).toDouble(), q.value(1).toInt()} : std::pair{0.0, 0};
}

} // namespace

// The totals are written into the statement as numbers, so TotaliPeriodo has to query them before
// the report's own query can be built. The condition leaves out statistics without sales, so an
// hour or operator that sold nothing gets no line. The hour flag is passed for both codes, since
// the operator flag takes precedence over it.
TRepStatP::TRepStatP(QObject *owner, const app::ReportContext &context)
    : TRepElenco(
          owner, QStringLiteral("Chiusura Giornata"),
          *Aperta(SqlStatistiche(
                      PerOperatore(context) ? QStringLiteral("operatore") : QStringLiteral("ora"),
                      QStringLiteral("select %1,sum(venduto) as venduto,sum(scontrini) as scontrini "
                                     "from statperiodo")
                          .arg(PerOperatore(context) ? QStringLiteral("operatore") : QStringLiteral("ora")),
                      PeriodoImposta().Dove(QStringLiteral(" and venduto<>0")), TotaliPeriodo().first,
                      TotaliPeriodo().second),
                  PeriodoImposta().Valori(),
                  [&](db::Query &q) { ChiaveStampata(q, PerOperatore(context), true); }),
          true)
{
    // The same recovery of the query as in the other reports: the base class has it as a dataset,
    // and this object becomes its owner.
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    const bool operatore = PerOperatore(context);
    const QString periodo = PeriodoImposta().Testo();
    QuickRep1.Description() = QStringList{QStringLiteral("Chiusura Giornata"), periodo};
    rep::Band &testata = *QuickRep1.GetBand(rep::BandKind::PageHeader);
    Riga(testata, QStringLiteral("Statistiche"), 0, 16, 60, QStringLiteral("Statistiche Presenze"));
    Riga(testata, QStringLiteral("Periodo"), 100, 16, 90, periodo, true);
    // The heading of the first column follows the key: operator for 149, hour for 127.
    SetColumns({{operatore ? QStringLiteral("Operatore") : QStringLiteral("Ora"), QStringLiteral("VOCE"), 30},
                {QStringLiteral("Importo Venduto"), QStringLiteral("VENDUTO"), 34, true},
                {QStringLiteral("% su Tot."), QStringLiteral("QUOTAV"), 24, true},
                {QStringLiteral("Scontrini"), QStringLiteral("SCONTRINI"), 24, true},
                {QStringLiteral("% su Tot."), QStringLiteral("QUOTAS"), 24, true},
                {QStringLiteral("Media Scontrino"), QStringLiteral("MEDIA"), 34, true}});
    rep::Band &dettaglio = *QuickRep1.Detail();
    // Amounts and averages get the money mask and the two shares the percentage mask; the receipt
    // count keeps its plain form.
    dettaglio.SetFieldMask(QStringLiteral("VENDUTO"), kImporti);
    dettaglio.SetFieldMask(QStringLiteral("MEDIA"), kImporti);
    dettaglio.SetFieldMask(QStringLiteral("QUOTAV"), kPercentuali);
    dettaglio.SetFieldMask(QStringLiteral("QUOTAS"), kPercentuali);
    const auto [venduto, scontrini] = TotaliPeriodo();
    // The totals are passed as their own base, so both shares in the summary read 100, or 0 when
    // the period holds nothing.
    TotaliStatistiche(QuickRep1, {ColumnLeft(1), ColumnLeft(2), ColumnLeft(3), ColumnLeft(4), ColumnLeft(5)},
                      venduto, scontrini, venduto, scontrini);
}

TRepStatP::~TRepStatP() = default;

namespace pos {

void RegisterChiusuraReports()
{
    // Code 124 stands for the whole group. The codes below are registered together, so finding it
    // means that an earlier call has done the work.
    if (app::IsRegistered(124)) return;
    printing::RegisterForm<TRepGiorn>(124);
    printing::RegisterForm<TRepStatV>(125);
    printing::RegisterForm<TRepSbi>(138);
    // The same form is registered under two codes; the code reaches it through the report context,
    // where PerOperatore reads it. A further code grouped by operator has to be added there as
    // well.
    for (int codice : {126, 148})
        printing::RegisterForm<TRepPer>(codice);
    for (int codice : {127, 149})
        printing::RegisterForm<TRepStatP>(codice);
}

} // namespace pos
