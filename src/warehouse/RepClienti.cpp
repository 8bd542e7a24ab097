/*
 * Builds the customer reports 88 and 129. Each constructor composes its SQL from the parameter
 * dialog's current choices, hands the query to the base form, takes it back through m_rows as its
 * own child and lays the bands over its columns. FImposta is shared state, read while a form is
 * being built, with a default for a null dialog. In the first report row order and customer group
 * hang on the same radio button and have to agree. ValoreRigaIC returns SQL text, not an amount.
 */
#include "warehouse/RepClienti.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Mask.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "printing/CodeBox.h"
#include "printing/Imposta.h"
#include "printing/Openers.h"

#include <QRadioButton>

namespace {

constexpr double kLine = 4.5;

QString Data(const QDateTime &data)
{
    // Qt needs MM for the month, as mm means minutes here. An invalid date gives an empty string,
    // so without a dialog the period prints with no dates.
    return data.date().toString(QStringLiteral("dd/MM/yyyy"));
}

bool PerNominativo()
{
    return FImposta && FImposta->RadioButton10->isChecked();
}

// Returned closed and without a parent, for the constructor to adopt. Both ends of the period are
// included. The code is the second sort key because two customers of the same name would otherwise
// have their documents mixed by date, breaking the group on CODICE again and again.
db::Query *DocumentiDaFatturare()
{
    auto *query = new db::Query(Dati->Database2);
    query->SetSQL(QStringList{
        QStringLiteral("select f.datadoc,f.tipodoc,f.numdoc,f.serie,f.puntovendita,n.nominativo,f.codice"),
        QStringLiteral("from fatture f,clienti n"),
        QStringLiteral("where f.codice=n.cod_cli and soggetto='Clienti' and f.differita='S' and "
                       "(riferimentofattura=0 or riferimentofattura is null)  and f.datadoc>=:inizio and "
                       "f.datadoc<=:fine "),
        PerNominativo() ? QStringLiteral("Order by Nominativo,f.codice,datadoc")
                        : QStringLiteral("Order by datadoc")});
    query->ParamByName(QStringLiteral("inizio")).SetValue(FImposta ? FImposta->DataInizio : QDateTime());
    query->ParamByName(QStringLiteral("fine")).SetValue(FImposta ? FImposta->DataFine : QDateTime());
    return query;
}

// Goods going out have multiplier -1, hence the extra -1: a line worth 100 at exchange rate 1
// gives 100*-1*-1*1 = 100 owed, a return with +1 gives -100. Only lines with calcola='S' count.
db::Query *Crediti()
{
    auto *query = new db::Query(Dati->Database2);
    // With nothing chosen the key converts to 0, meaning no category filter. Negative customer
    // codes are then admitted too, while a chosen category requires codice>0.
    const int categoria = FImposta ? FImposta->DBLookupComboBox1->KeyValue().toInt() : 0;
    const QString valore =
        QStringLiteral("(") + warehouse::ValoreRigaIC() + QStringLiteral(")*c.moltiplicatore*-1*d.cambio");
    query->SetSQL(QStringList{
        QStringLiteral("select f.codice,n.cod_pos,n.nominativo,n.indirizzo,n.citta,n.telefono,cast(sum(") +
            valore + QStringLiteral(") as numeric(14,2)) as importo,cast(sum(") + valore +
            QStringLiteral(")*100 as integer) as saldo"),
        QStringLiteral("from magazzino m,fatture f,codmag c,clienti n,divise d"),
        QStringLiteral("where f.serieprima=m.serieprima and f.soggetto='Clienti' and c.id_mag=m.id_mag and "
                       "f.codice=n.cod_cli and m.divisa=d.div and m.calcola='S'"),
        categoria > 0 ? QStringLiteral("and f.codice>0 and n.cod_pos=:Categoria")
                      : QStringLiteral("and f.codice<>0"),
        QStringLiteral("group by codice,nominativo,cod_pos,indirizzo,citta,telefono"),
        QStringLiteral("order by nominativo")});
    if (categoria > 0) query->ParamByName(QStringLiteral("Categoria")).SetValue(categoria);
    return query;
}

} // namespace

TRepBoGru::TRepBoGru(QObject *owner)
    : TRepElenco(owner, QStringLiteral("Documenti da Fatturare"), *DocumentiDaFatturare(), true)
{
    // The base wraps the query made in the initialiser, which makes the static_cast valid. As a
    // child of the form it is deleted with it.
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    const bool nominativo = PerNominativo();
    QuickRep1.Description() =
        QStringList{QStringLiteral("Documenti da Fatturare"),
                    nominativo ? QStringLiteral("per Nominativo") : QStringLiteral("per Data")};
    QuickRep1.SetPrintIfEmpty(false);
    // Field and handler are in place before Open, so that the rows come with the number filled in:
    // NUMDOC 125 and SERIE A give 125A.
    Query1->AddCalcField(QStringLiteral("NUMERO"), db::FieldType::String, 20);
    Query1->OnCalcFields = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("NUMERO"))
            .SetAsString(ds.FieldByName(QStringLiteral("NUMDOC")).AsString() +
                         ds.FieldByName(QStringLiteral("SERIE")).AsString());
    };
    Query1->Open();
    QuickRep1.GetBand(rep::BandKind::PageHeader)
        ->Add<rep::Label>(QStringLiteral("Periodo"), 0, 16, 80, kLine,
                          QStringLiteral("Dal ") + Data(FImposta ? FImposta->DataInizio : QDateTime()) +
                              QStringLiteral(" Al ") + Data(FImposta ? FImposta->DataFine : QDateTime()) +
                              QStringLiteral(" - Divisa ") + app::Setting(QStringLiteral("DIVISA")))
        .GetFont()
        .size = 8;
    QList<Column> colonne{{QStringLiteral("Data"), QStringLiteral("DATADOC"), 22},
                          {QStringLiteral("Tipo Documento"), QStringLiteral("TIPODOC"), 40},
                          {QStringLiteral("Numero"), QStringLiteral("NUMERO"), 20, true}};
    // By customer the name heads each group instead of standing on every line.
    colonne << Column{QStringLiteral("Nominativo"), nominativo ? QString() : QStringLiteral("NOMINATIVO"),
                      60};
    colonne << Column{QStringLiteral("Destinatario Merce"), QStringLiteral("PUNTOVENDITA"), 30};
    SetColumns(colonne);
    // Columns count from 0, so Col3 is the title of Nominativo; a column inserted before it would
    // change this name.
    if (nominativo)
        QuickRep1.GetBand(rep::BandKind::ColumnHeader)->Find(QStringLiteral("Col3"))->SetVisible(false);
    for (const auto &element : QuickRep1.Detail()->Elements())
        if (auto *campo = dynamic_cast<rep::DataField *>(element.get());
            campo && campo->Field() == QLatin1String("DATADOC"))
            campo->SetMask(QStringLiteral("dd/mm/yyyy"));
    if (nominativo) {
        rep::Group &cliente = QuickRep1.AddGroup(QStringLiteral("CODICE"), kLine + 2);
        cliente.SetNewPageBefore(app::SettingYes(QStringLiteral("SALTOSCADENZE")));
        cliente.Header()
            .Add<rep::DataField>(QStringLiteral("Cliente"), 0, 1, 120, kLine, QStringLiteral("NOMINATIVO"))
            .GetFont()
            .bold = true;
    }
    DataInPiede();
}

TRepBoGru::~TRepBoGru() = default;

TRepCre::TRepCre(QObject *owner) : TRepElenco(owner, QStringLiteral("Clienti Lista Carico"), *Crediti(), true)
{
    Query1 = static_cast<db::Query *>(&m_rows->Dataset());
    Query1->setParent(this);
    QuickRep1.Description() =
        QStringList{QStringLiteral("Elenco Clienti"), QStringLiteral("Carico Magazzino")};
    QuickRep1.SetPrintIfEmpty(false);
    Titolo->SetText(QStringLiteral("Elenco Crediti Clienti"));
    Query1->Open();
    // The column titled Saldo shows IMPORTO, with two decimals. The query's own SALDO is the same
    // sum in hundredths, as an integer, and isn't printed.
    SetColumns({{QStringLiteral("Nominativo"), QStringLiteral("NOMINATIVO"), 55},
                {QStringLiteral("Indirizzo"), QStringLiteral("INDIRIZZO"), 43},
                {QStringLiteral("Località"), QStringLiteral("CITTA"), 35},
                {QStringLiteral("Recapito"), QStringLiteral("TELEFONO"), 25},
                {QStringLiteral("Saldo"), QStringLiteral("IMPORTO"), 24, true}});
    for (const auto &element : QuickRep1.Detail()->Elements())
        if (auto *campo = dynamic_cast<rep::DataField *>(element.get());
            campo && campo->Field() == QLatin1String("IMPORTO"))
            campo->SetMask(QStringLiteral("###,###,##0.00"));
    DataInPiede();
}

TRepCre::~TRepCre() = default;

namespace warehouse {

QString ValoreRigaIC()
{
    const auto valore = [](const char *prezzo, const char *sconto) {
        return QStringLiteral(
                   "(((((m.colli*m.confezione*m.%1)*(1-coalesce(m.sc1,0)/100))*(1-coalesce(m.sc2,0)/"
                   "100))*(1-coalesce(m.sc3,0)/100))*(1-coalesce(m.sc4,0)/100)-coalesce(m.%2,0))")
            .arg(QLatin1String(prezzo), QLatin1String(sconto));
    };
    // The discounts compound: 2 packs of 6 at 10 with sc1 10 and sc2 5 go from 120 to 108 to
    // 102.60, and a valoreomaggioic of 3 leaves 99.60. A null discount counts as 0. For a
    // free-goods code the same formula without VAT is subtracted: 122 less 100 charges 22.
    const QString ic = valore("unitarioic", "valoreomaggioic");
    // A line under a free-goods VAT code is charged its VAT only.
    return QStringLiteral(
               "(case when exists(select 1 from iva i where i.cod_iva=m.cod_iva and i.omaggio='S') "
               "then %1-%2 else %1 end)")
        .arg(ic, valore("unitarioie", "valoreomaggioie"));
}

void RegisterClientiReports()
{
    // Number 88 stands for both, as they are registered together; a repeated call does nothing.
    if (app::IsRegistered(88)) return;
    printing::RegisterForm<TRepBoGru>(88);
    printing::RegisterForm<TRepCre>(129);
}

} // namespace warehouse
