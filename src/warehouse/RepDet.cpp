/*
 * Builds and registers report 76, which prints the pallets of a document, each with its barcode,
 * and under them the document lines with their batches. The registered callback first turns away
 * documents whose key or pallet numbers exceed the limits of the pallet code, then creates the
 * form, whose constructor opens the query and lays out the bands. For each line of the query a
 * callback then fetches the batch rows through DettagliPallet, hands them to m_dettagli and fills
 * the footer with their total. The print manager, found by walking up the owner chain, supplies
 * the document key and the heading and footer texts.
 */
#include "warehouse/RepDet.h"

#include "app/Appearance.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/DataSource.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Elements.h"
#include "platform/ui/Dialogs.h"
#include "printing/DataOpeners.h"
#include "printing/Intestazione.h"
#include "printing/PrintBuffer.h"
#include "printing/RDialog.h"
#include "warehouse/Logistica.h"
#include "warehouse/Lotti.h"
#include "warehouse/Sscc.h"

#include <QSqlQuery>

namespace {

constexpr double kLine = 4.5;

QColor ColoreLogo()
{
    const QString setting = app::Setting(QStringLiteral("COLORELOGO")).trimmed();
    bool numero = false;
    // The conversion succeeds only when the whole text is a number: "255" goes on to
    // ColourFromSetting, while a colour name or an empty setting gives black.
    setting.toLongLong(&numero);
    return numero ? app::ColourFromSetting(setting) : QColor(Qt::black);
}

// The print manager that owns the report, when there is one.
TQRDialog *Dialogo(QObject *owner)
{
    // The walk starts at the owner itself, so a print manager passed directly is found too.
    // Callers must expect null, and the constructor below replaces every text and key it would
    // take from the dialog.
    for (QObject *o = owner; o != nullptr; o = o->parent())
        if (auto *d = qobject_cast<TQRDialog *>(o)) return d;
    return nullptr;
}

} // namespace

namespace warehouse {

// Completes each batch row with two look-ups: lotti::Cerca for zone and expiry, sscc::Colli for
// the packages. The list is empty when no row matches. The report adds up these quantities for the
// line's total, so a change here alters both.
QList<RigaPallet> DettagliPallet(int serieprima, int seriemag, int pallet, int codArt, double confezione)
{
    QList<RigaPallet> righe;
    // The quantity is the sum of two products: collin 3 with quantita 10 and collio 1 with omaggio
    // 5 give 35. The loop reads the columns by position, so their order in the select must stay.
    QSqlQuery q = Dati->Database2->Run(
        QStringLiteral("select dettaglio,(collin*quantita+collio*omaggio) as quantita from dettagli "
                       "where serieprima=? and seriemag=? and sscc=? order by seriedet"),
        {serieprima, seriemag, pallet});
    while (db::Avanti(q)) {
        RigaPallet r;
        r.dettaglio = q.value(0).toString();
        r.quantita = q.value(1).toDouble();
        const lotti::ZonaScadenza lotto = lotti::Cerca(*Dati->Database2, r.dettaglio, codArt);
        r.zona = lotto.zona;
        r.scadenza = lotto.scadenza;
        // Colli may return no value; the text then stays empty instead of showing a zero.
        const auto colli = sscc::Colli(r.quantita, confezione);
        r.colli = colli ? QString::number(*colli) : QString();
        righe << r;
    }
    return righe;
}

} // namespace warehouse

TRepDet::TRepDet(QObject *owner) : printing::ReportForm(owner)
{
    TQRDialog *dialogo = Dialogo(owner);
    // The pallet look-up is recognised as the parent of the print manager. With any other parent,
    // or without a print manager, finestra is null and every pallet of the document prints.
    auto *finestra = dialogo ? qobject_cast<TFLogistica *>(dialogo->parent()) : nullptr;
    Query1 = new db::Query(Dati->Database2, this);
    // The join yields one row for each batch row, but no batch column is selected, so distinct
    // folds the batches of a line on one pallet into a single row. Without it a line with three
    // batches would print three times, each time with all three. The inner joins also drop lines
    // whose article or unit is not found.
    Query1->SetSQL(QStringList{
        QStringLiteral("select distinct a.id_art,u.id_mis,f.tipodoc,f.numdoc,f.datadoc,f.codice,f.serieprima,"
                       "m.codicearticolo,m.rigolibero,m.seriemag,(m.colli*m.confezione+m.colliomaggio*"
                       "m.confezioneomaggio) as quantita,d.sscc,a.confezione"),
        QStringLiteral("from fatture f,magazzino m,dettagli d,articoli a,misure u"),
        QStringLiteral(
            "where f.serieprima=:Punt and m.serieprima=f.serieprima and d.serieprima=f.serieprima and "
            "d.seriemag=m.seriemag and m.codicearticolo=a.cod_art and a.cod_mis=u.cod_mis"),
        QStringLiteral("order by sscc,seriemag")});
    // Printed from the pallet look-up: only the pallet shown there.
    if (finestra != nullptr) {
        // Index 2 is the where clause, so the condition lands before the order by. The Pallet
        // parameter exists only once this text is set, which is why its value is assigned
        // afterwards.
        Query1->SetSQLLine(2, Query1->SQL().at(2) + QStringLiteral(" and d.sscc=:Pallet"));
        Query1->ParamByName(QStringLiteral("Pallet")).SetValue(finestra->Pallet());
    }
    Query1->AddCalcField(QStringLiteral("EAN"), db::FieldType::String, 25);
    Query1->AddCalcField(QStringLiteral("UCC"), db::FieldType::String, 25);
    const QString indicod = app::Setting(QStringLiteral("INDICOD"));
    // Both fields come from one code built from the INDICOD setting, the document key and the
    // pallet number. When no code can be built they become empty strings. The setting is read once
    // and captured by value, not looked up again for each row.
    Query1->OnCalcFields = [indicod](db::Dataset &d) {
        const QString codice =
            warehouse::sscc::Costruisci(indicod, d.FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger(),
                                        d.FieldByName(QStringLiteral("SSCC")).AsInteger());
        d.FieldByName(QStringLiteral("EAN"))
            .SetValue(codice.isEmpty() ? QString() : warehouse::sscc::Ean(codice));
        d.FieldByName(QStringLiteral("UCC"))
            .SetValue(codice.isEmpty() ? QString() : warehouse::sscc::Ucc(codice));
    };
    Query1->ParamByName(QStringLiteral("Punt")).SetValue(dialogo ? dialogo->SeriePrimaDocumento : 0);
    Query1->Open();

    rep::Report &r = QuickRep1;
    r.SetTitle(QStringLiteral("Dettagli Documento"));
    r.Description() =
        QStringList{QStringLiteral("Stampa Informazioni"), QString::fromUtf8("Unità Logistica")};
    r.SetPrintIfEmpty(false);
    r.Page().SetA4(rep::Orientation::Portrait);
    r.Page().SetMargins(10, 10, 10, 10);
    const double larghezza = r.Page().BodyWidth();

    rep::Band &testa = r.AddBand(rep::BandKind::PageHeader, 36);
    auto &testata = testa.Add<rep::Label>(QStringLiteral("TestaPagina"), 0, 0, larghezza, kLine,
                                          dialogo ? dialogo->TestoTestata : QString());
    testata.GetFont().size = 8;
    auto &logo = testa.Add<rep::Label>(QStringLiteral("Logo"), 0, 6, larghezza, 8,
                                       app::Setting(QStringLiteral("USER_LOGO")));
    logo.GetFont().size = 14;
    logo.GetFont().bold = true;
    logo.GetFont().color = ColoreLogo();
    auto &titolo = testa.Add<rep::Label>(QStringLiteral("Titolo"), 0, 15, larghezza, 7,
                                         QString::fromUtf8("Informazioni Unità Logistica"));
    titolo.GetFont().size = 12;
    titolo.GetFont().bold = true;
    titolo.SetAlignment(rep::Align::Center);
    QString estremi;
    // The query is open and stands on its first row. Any row would do, since all of them belong to
    // the document in Punt.
    if (!Query1->IsEmpty()) {
        // The series comes from the document the print manager has loaded, if any.
        QString serie;
        // The checks run from left to right, and each makes the next one possible: a buffer, its
        // open table, then the field. If one fails the series stays empty. Number and series are
        // joined without a space, so 12 and A print as "12A".
        if (dialogo && dialogo->HasBuffer() && dialogo->Buffer().Table1->Active() &&
            dialogo->Buffer().Table1->FindField(QStringLiteral("Serie")))
            serie = dialogo->Buffer().Table1->FieldByName(QStringLiteral("Serie")).AsString();
        estremi =
            Query1->FieldByName(QStringLiteral("TIPODOC")).AsString() + QStringLiteral(" nr. ") +
            Query1->FieldByName(QStringLiteral("NUMDOC")).AsString() + serie + QStringLiteral(" del ") +
            Query1->FieldByName(QStringLiteral("DATADOC")).AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    }
    EstremiDocumento =
        &testa.Add<rep::Label>(QStringLiteral("EstremiDocumento"), 0, 24, larghezza, kLine, estremi);
    IntestatarioDocumento =
        &testa.Add<rep::Label>(QStringLiteral("IntestatarioDocumento"), 0, 29, larghezza, kLine,
                               dialogo ? dialogo->IntestatarioDocumento : QString());

    // The report receives a plain pointer, so the form keeps the source in m_righe. The source
    // refers to Query1, a child object of the form, which is destroyed only after the members.
    m_righe = std::make_unique<rep::DatasetSource>(*Query1);
    r.SetDetail(m_righe.get(), 0);

    // A group breaks when the value changes, so it relies on the query's order by sscc. With
    // another order the same pallet could get several headers.
    rep::Group &pallet = r.AddGroup(QStringLiteral("SSCC"), 30);
    // The bars encode EAN without readable text, because the UCC field just below prints the text
    // form of the same code.
    auto &codice =
        pallet.Header().Add<rep::Barcode>(QStringLiteral("Barcode"), 0, 1, 90, 14, rep::Symbology::Code128);
    codice.SetField(QStringLiteral("EAN"));
    codice.SetHumanReadable(false);
    auto &ucc =
        pallet.Header().Add<rep::DataField>(QStringLiteral("UCC"), 0, 16, 80, kLine, QStringLiteral("UCC"));
    ucc.GetFont().bold = true;
    pallet.Header().Add<rep::Label>(QStringLiteral("CapPallet"), 100, 16, 25, kLine,
                                    QStringLiteral("Nr. Pallet"));
    pallet.Header().Add<rep::DataField>(QStringLiteral("Pallet"), 126, 16, 20, kLine, QStringLiteral("SSCC"));
    // Positions and widths match the fields placed further down: the first title stands over the
    // article code in the footer, the others over the batch fields. Move both together.
    const struct {
        const char *testo;
        double x, w;
    } colonne[] = {{"Codice Articolo", 0, 30}, {"Zona / Descrizione Prodotto", 32, 70},
                   {"Quantità", 104, 22},      {"Lotto", 128, 25},
                   {"Scadenza", 155, 20},      {"Colli", 177, 13}};
    for (const auto &c : colonne)
        pallet.Header()
            .Add<rep::Label>(QStringLiteral("Cap") + QString::fromUtf8(c.testo), c.x, 23, c.w, kLine,
                             QString::fromUtf8(c.testo))
            .GetFont()
            .bold = true;

    // The batch rows of each line first, then the line with their total.
    const bool stampaEan = app::SettingYes(QStringLiteral("STAMPAEAN"));
    m_dettagli = std::make_unique<rep::TableSource>();
    rep::SubDetail &dettagli = r.AddSubDetail(m_dettagli.get(), stampaEan ? 15 : kLine);
    dettagli.SetPrintIfEmpty(true);
    // The name serves both as element name and as field key, so it must equal a key of the maps
    // built in OnMasterRecord.
    auto campo = [&dettagli](const char *nome, double x, double w, const QString &mask = {},
                             bool destra = false) {
        auto &f = dettagli.Add<rep::DataField>(QLatin1String(nome), x, 0, w, kLine, QLatin1String(nome));
        if (!mask.isEmpty()) f.SetMask(mask);
        if (destra) f.SetAlignment(rep::Align::Right);
    };
    campo("ZONA", 32, 70);
    campo("QUANTITA", 104, 22, QStringLiteral("####0.00"), true);
    campo("DETTAGLIO", 128, 25);
    campo("SCADENZA", 155, 20);
    campo("COLLI", 177, 13, {}, true);
    if (stampaEan) {
        // The bars start at 4.5 and are 9 high, ending at 13.5 within the 15 given to the band
        // when this option is on.
        auto &lotto = dettagli.Add<rep::Barcode>(QStringLiteral("BarcodeLotto"), 128, kLine, 45, 9,
                                                 rep::Symbology::Code128);
        lotto.SetField(QStringLiteral("DETTAGLIO"));
        lotto.SetHumanReadable(false);
    }
    rep::Band &riga = dettagli.AddFooter(kLine + 1);
    // The band owns these labels. The pointers are kept because the callback below rewrites their
    // texts for each line.
    rep::Label *idArt = &riga.Add<rep::Label>(QStringLiteral("IdArt"), 0, 0.5, 30, kLine);
    idArt->GetFont().bold = true;
    rep::Label *rigoLibero = &riga.Add<rep::Label>(QStringLiteral("RigoLibero"), 32, 0.5, 58, kLine);
    rep::Label *idMis = &riga.Add<rep::Label>(QStringLiteral("IdMis"), 90, 0.5, 12, kLine);
    rep::Label *totale = &riga.Add<rep::Label>(QStringLiteral("Totale"), 104, 0.5, 22, kLine);
    totale->SetAlignment(rep::Align::Right);
    totale->GetFont().bold = true;
    // Reads the current row of Query1, so the query must already stand on the line being printed.
    // Rows, article data and total are replaced together; leaving one out would show the previous
    // line's value.
    dettagli.OnMasterRecord = [this, idArt, rigoLibero, idMis, totale](rep::DataSource &) {
        db::Query &q = *Query1;
        const QList<warehouse::RigaPallet> righe =
            warehouse::DettagliPallet(q.FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger(),
                                      q.FieldByName(QStringLiteral("SERIEMAG")).AsInteger(),
                                      q.FieldByName(QStringLiteral("SSCC")).AsInteger(),
                                      q.FieldByName(QStringLiteral("CODICEARTICOLO")).AsInteger(),
                                      q.FieldByName(QStringLiteral("CONFEZIONE")).AsFloat());
        QList<QVariantMap> mappe;
        double somma = 0;
        for (const warehouse::RigaPallet &p : righe) {
            mappe << QVariantMap{{QStringLiteral("DETTAGLIO"), p.dettaglio},
                                 {QStringLiteral("QUANTITA"), p.quantita},
                                 {QStringLiteral("ZONA"), p.zona},
                                 {QStringLiteral("SCADENZA"), p.scadenza},
                                 {QStringLiteral("COLLI"), p.colli}};
            // The total adds unrounded quantities: two rows of 0.334 print as 0.33 each, with a
            // total of 0.67.
            somma += p.quantita;
        }
        m_dettagli->SetRows(mappe);
        idArt->SetText(q.FieldByName(QStringLiteral("ID_ART")).AsString());
        rigoLibero->SetText(q.FieldByName(QStringLiteral("RIGOLIBERO")).AsString());
        idMis->SetText(q.FieldByName(QStringLiteral("ID_MIS")).AsString());
        totale->SetText(FormatFloat(QStringLiteral("#####0.00"), somma));
    };

    printing::PiedeDataPagina(r, larghezza, kLine, dialogo ? dialogo->TestoCoda : QString());
}

// Defined here because the header only forward-declares the two source classes, and unique_ptr
// needs their full definition to delete them.
TRepDet::~TRepDet() = default;

namespace warehouse {

void RegisterDettagliReport()
{
    // A second call returns at once, so the report is registered only once.
    if (app::IsRegistered(76)) return;
    app::RegisterReport(76, [](const app::ReportContext &context) -> app::ReportJob {
        // An empty job tells the caller that there is nothing to print. The check comes before any
        // form is created or query run.
        if (context.seriePrimaDocumento > sscc::ChiaveMassima) {
            ui::MessageDlg(sscc::MessaggioChiaveOltre(), ui::DialogType::Warning, ui::mbOk);
            return {};
        }
        // A pallet the code cannot number would print without its code and barcode.
        const int oltre =
            Dati->Database2
                ->SelectValue(QStringLiteral("SELECT MIN(SSCC) FROM DETTAGLI WHERE SERIEPRIMA = ? "
                                             "AND SSCC > ?"),
                              {context.seriePrimaDocumento, sscc::PalletMassimo})
                .toInt();
        // MIN over no rows is null and becomes 0, which lets the document through. A single pallet
        // above the limit stops the whole document, even when the look-up asks for another pallet.
        if (oltre > 0) {
            ui::MessageDlg(sscc::MessaggioPalletOltre(oltre), ui::DialogType::Warning, ui::mbOk);
            return {};
        }
        // A document without pallet rows prints nothing.
        if (!printing::ControlloAllegati<TRepDet>(context.owner, context.seriePrimaDocumento)) return {};
        // The owner passed here is also where the form starts looking for its print manager.
        return (new TRepDet(context.owner))->Job();
    });
}

} // namespace warehouse
