/*
 * Prints the goods that came into the reference deposit in a period, one row per purchase stock
 * line. Arrivi prepares the main query, and the constructor hands it to the list form, adds
 * calculated fields for codes, prices and offers, and only then opens it. Those fields are filled
 * row by row by four prepared statements that the calculation callback shares. The registered
 * function takes the period from the settings dialog, which must be open when the report is
 * printed.
 */
#include "warehouse/RepArrivi.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Promozioni.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "printing/Imposta.h"
#include "printing/Openers.h"

#include <QLineEdit>
#include <QSqlQuery>

#include <memory>

namespace {

constexpr double kLine = 4.5;

// Returns the query unopened and without a parent: the caller has to take ownership, add its
// calculated fields and open it.
db::Query *Arrivi(const QDate &inizio, const QDate &fine)
{
    auto *query = new db::Query(Dati->Database2);
    // The quantity includes the free goods: 5 packs of 12 plus 1 free pack of 12 give 72. The
    // joins are inner ones, so a line whose article has no matching department, packaging, unit or
    // VAT row drops out of the list. A deposit with a null resi counts as 'N' and is kept.
    query->SetSQL(QStringList{
        QStringLiteral(
            "select k.id_rep,a.descriz,i.id_imb,s.id_mis,a.formato,a.confezione,((m.colli*m.confezione)+"
            "(m.colliomaggio*m.confezioneomaggio)) as quantita,v.ali_iva,a.id_art,a.cod_art"),
        QStringLiteral(
            "from articoli a,magazzino m,codmag c,registro r,fatture f,reparti k,imballi i,misure s,iva v,"
            "depositi d"),
        QStringLiteral(
            "where a.cod_art=m.codicearticolo and m.id_mag=c.id_mag and c.causale='Acquisto' and "
            "calcola='S' and f.serieprima=m.serieprima and f.protocollo=r.protocollo and f.codice>0 and "
            "m.magazzino=:Rif and i.cod_imb=a.cod_imb and s.cod_mis=a.cod_mis and k.cod_iva=v.cod_iva and "
            "a.cod_rep=k.cod_rep and r.datareg>=:Inizio and r.datareg<=:Fine and m.magazzino=d.num_mag "
            "and coalesce(d.resi,'N')<>'S'"),
        QStringLiteral("order by datadoc,numdoc,tipodoc,id_rep")});
    query->ParamByName(QStringLiteral("Rif")).SetValue(app::SettingValue(QStringLiteral("MAGRIF")).toInt());
    // Both bounds are inclusive in the query, so a period of one day passes the same value twice
    // and still matches a datareg equal to it.
    query->ParamByName(QStringLiteral("Inizio")).SetValue(QDateTime(inizio, QTime(0, 0)));
    query->ParamByName(QStringLiteral("Fine")).SetValue(QDateTime(fine, QTime(0, 0)));
    return query;
}

QString Data(const QDate &data)
{
    // Qt's date formats want the month as capital MM.
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TRepArm::TRepArm(QObject *owner, const QDate &inizio, const QDate &fine)
    : TRepElenco(owner, QStringLiteral("Lista Arrivi di Magazzino"), *Arrivi(inizio, fine), true, true)
{
    // The cast relies on the dataset of m_rows being the query passed to the base constructor. The
    // query was created before this object existed, so it can be given its parent only now; from
    // here on the form deletes it.
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    // The header shows the period the rows were read for.
    const QString periodo = QStringLiteral("Dal ") + Data(inizio) + QStringLiteral(" Al ") + Data(fine);
    QuickRep1.Description() = QStringList{QStringLiteral("Lista Arrivi di Magazzino"), periodo};
    QuickRep1.SetPrintIfEmpty(false);
    // Relies on the page header already created by the base class; the pointer is not checked.
    QuickRep1.GetBand(rep::BandKind::PageHeader)
        ->Add<rep::Label>(QStringLiteral("Periodo"), 0, 16, 80, kLine, periodo)
        .GetFont()
        .size = 8;

    const int listino = app::SettingValue(QStringLiteral("AFFILIATOVENDITA")).toInt();
    db::Database &main = *Dati->Database2;
    // The statements are prepared once and executed again for each row. They are held by
    // shared_ptr because the callback below copies the pointers and so keeps the statements alive
    // after the constructor returns.
    auto ean = std::make_shared<QSqlQuery>(main.Prepare(QStringLiteral(
        "select id_for from listfor where cod_art=? and tipocodice='EAN' and periferica='POS'")));
    auto plu = std::make_shared<QSqlQuery>(main.Prepare(
        QStringLiteral("select id_for,periferica from listfor where tipocodice='PLU' and cod_art=?")));
    // Period 0 is the list's ordinary price, as opposed to the promotion periods read by the next
    // statement. Both prices are multiplied by the rate of their currency.
    auto vendita = std::make_shared<QSqlQuery>(main.Prepare(
        QStringLiteral("select (l.prezzoic*d.cambio) as prezzo from listcli l,divise d where l.listino=? and "
                       "l.cod_art=? and l.cod_per=0 and l.divisa=d.div")));
    // The promotions are those running on the day the form is built, not on the day the goods
    // arrived.
    const app::CondizioneSql inCorso = app::PromozioneInCorso(QStringLiteral("c"), QDate::currentDate());
    auto offerte = std::make_shared<QSqlQuery>(main.Prepare(
        QStringLiteral(
            "select (l.prezzoic*d.cambio) as prezzo,c.inizio,c.fine,l.cod_per from listcli l,divise d,"
            "calendari c where l.listino=? and l.cod_art=? and l.divisa=d.div and c.cod_per=l.cod_per "
            "and ") +
        inCorso.testo + QStringLiteral(" order by c.inizio")));
    // The calculated fields have to be added before Open, and the names must match those used in
    // the callback and in SetColumns.
    for (const char *nome : {"EAN", "PLU", "FORMATOTESTO"})
        Query1->AddCalcField(QString::fromLatin1(nome), db::FieldType::String, 30);
    for (const char *nome : {"VENDITA", "OFFERTA"})
        Query1->AddCalcField(QString::fromLatin1(nome), db::FieldType::Float);
    Query1->AddCalcField(QStringLiteral("INIZIOOFF"), db::FieldType::Date);
    Query1->AddCalcField(QStringLiteral("FINEOFF"), db::FieldType::Date);
    Query1->OnCalcFields = [=](db::Dataset &ds) {
        const auto campo = [&ds](const char *nome) -> db::Field & {
            return ds.FieldByName(QString::fromLatin1(nome));
        };
        const QVariant articolo = campo("COD_ART").Value();
        // Gives the first column of the first row, or an empty text when the article has no such
        // code. The finish call releases the result so that the statement can be executed again
        // for the next row.
        const auto primo = [](QSqlQuery &q, const QVariantList &valori) {
            db::Exec(q, valori);
            const QString valore = db::Avanti(q) ? q.value(0).toString() : QString();
            q.finish();
            return valore;
        };
        campo("EAN").SetAsString(primo(*ean, {articolo}));
        campo("PLU").SetAsString(primo(*plu, {articolo}));
        // Packaging, unit and format joined by blanks: CT, PZ and 6 give "CT PZ 6".
        campo("FORMATOTESTO")
            .SetAsString(campo("ID_IMB").AsString() + QLatin1Char(' ') + campo("ID_MIS").AsString() +
                         QLatin1Char(' ') + campo("FORMATO").AsString());
        // The values are bound by position, price list first and article second. Without a price
        // row VENDITA is not set; with one, 1.23456 is stored as 1.2346.
        db::Exec(*vendita, {listino, articolo});
        if (db::Avanti(*vendita))
            campo("VENDITA").SetAsFloat(app::RoundHalfAwayFromZero(vendita->value(0).toDouble(), 4));
        vendita->finish();
        // The parameters of the promotion condition come last, because its text stands at the end
        // of the statement.
        db::Exec(*offerte, QVariantList{listino, articolo} + inCorso.parametri);
        // Just the first row is used, so among several running promotions the one that began
        // earliest is shown. Without one, the price and both dates are not set.
        if (db::Avanti(*offerte) && offerte->value(3).toInt() > 0) {
            campo("OFFERTA").SetAsFloat(app::RoundHalfAwayFromZero(offerte->value(0).toDouble(), 4));
            campo("INIZIOOFF").SetAsDateTime(offerte->value(1).toDateTime());
            campo("FINEOFF").SetAsDateTime(offerte->value(2).toDateTime());
        }
        offerte->finish();
    };
    Query1->Open();

    // The widths add up to 252, so a new or wider column needs room taken from the others. The
    // flag true marks the numeric columns.
    SetColumns({{QStringLiteral("Reparto"), QStringLiteral("ID_REP"), 14},
                {QStringLiteral("Codici Ean"), QStringLiteral("EAN"), 28},
                {QStringLiteral("Descrizione Articolo"), QStringLiteral("DESCRIZ"), 44},
                {QStringLiteral("Formato"), QStringLiteral("FORMATOTESTO"), 20},
                {QStringLiteral("Confez."), QStringLiteral("CONFEZIONE"), 14, true},
                {QStringLiteral("Quantità"), QStringLiteral("QUANTITA"), 16, true},
                {QStringLiteral("Iva"), QStringLiteral("ALI_IVA"), 8, true},
                {QStringLiteral("Vendita"), QStringLiteral("VENDITA"), 18, true},
                {QStringLiteral("Offerta"), QStringLiteral("OFFERTA"), 18, true},
                {QStringLiteral("Inizio Off."), QStringLiteral("INIZIOOFF"), 20},
                {QStringLiteral("Fine Off."), QStringLiteral("FINEOFF"), 20},
                {QStringLiteral("Codice"), QStringLiteral("ID_ART"), 18},
                {QStringLiteral("Plu"), QStringLiteral("PLU"), 14}});
    // The detail fields exist only after SetColumns, so the masks come after it; elements that are
    // not data fields are passed over. OFFERTA is caught by name in the first test, while the
    // ending OFF picks out INIZIOOFF and FINEOFF.
    for (const auto &element : QuickRep1.Detail()->Elements())
        if (auto *f = dynamic_cast<rep::DataField *>(element.get())) {
            if (f->Field() == QLatin1String("VENDITA") || f->Field() == QLatin1String("OFFERTA"))
                f->SetMask(QStringLiteral("###,##0.00"));
            else if (f->Field().endsWith(QLatin1String("OFF")))
                f->SetMask(QStringLiteral("dd/mm/yyyy"));
            else if (f->Field() == QLatin1String("QUANTITA") || f->Field() == QLatin1String("CONFEZIONE"))
                f->SetMask(QStringLiteral("###,##0.##"));
        }
    DataInPiede();
}

TRepArm::~TRepArm() = default;

namespace warehouse {

void RegisterArriviReports()
{
    if (app::IsRegistered(107)) return;
    printing::RegisterReport(107, [](const app::ReportContext &context) {
        // Checked at each print and not at registration, since the dialog may be opened or closed
        // in between.
        if (FImposta == nullptr) throw db::Error(QStringLiteral("Aprire \"Impostazioni\" per stampare."));
        // The dates typed in the dialog's fields, else its period.
        QDate inizio = QDate::fromString(FImposta->MaskEdit1->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
        QDate fine = QDate::fromString(FImposta->MaskEdit2->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
        // Each date falls back on its own: a start of 31/02/2024 or an empty field is invalid and
        // takes DataInizio, while a valid end that was typed is kept.
        if (!inizio.isValid()) inizio = FImposta->DataInizio.date();
        if (!fine.isValid()) fine = FImposta->DataFine.date();
        auto *form = new TRepArm(context.owner, inizio, fine);
        form->CopiaTesti(context.headerText, context.footerText);
        app::ReportJob job = form->Job();
        // Gives the job the description set in the constructor, which includes the period.
        job.description = form->QuickRep1.Description();
        return job;
    });
}

} // namespace warehouse
