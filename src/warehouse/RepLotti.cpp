/*
 * Builds and outputs two batch reports: a one-page label drawn at fixed millimetre positions from
 * the current row of a dataset, and a columned list fed by its own query. For the label,
 * StampaEtichettaLotto constructs TRepLot, prepares the pages once and sends those same pages to
 * the preview, to a PNG or to the printer. The list is built on demand: RegisterLottiReports
 * stores a factory under number 143 that sets up and opens the query, lets TRepCLot lay it out and
 * returns the form's job.
 */
#include "warehouse/RepLotti.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Band.h"
#include "platform/report/Elements.h"
#include "platform/report/Engine.h"
#include "platform/report/Prepared.h"
#include "platform/report/Preview.h"
#include "platform/report/Printing.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "printing/Imposta.h"
#include "warehouse/Lotti.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRadioButton>
#include <QSqlQuery>
#include <QWidget>

#include <cmath>

namespace {

constexpr double kLine = 4.5;

QString Testo(db::Dataset &d, const char *campo)
{
    return d.FieldByName(QLatin1String(campo)).AsString();
}

} // namespace

// Draws everything in a single 84 mm title band, so no detail rows are involved and the texts are
// copied from `lotto` here, during construction. The dataset must already stand on the batch to
// print. The lowest element, Ean128, ends at 79 mm (75 plus its 4 mm height), which leaves 5 mm of
// the band free.
TRepLot::TRepLot(QObject *owner, db::Dataset &lotto) : printing::ReportForm(owner)
{
    rep::Report &r = QuickRep1;
    r.SetTitle(Testo(lotto, "DESCRIZIONE"));
    r.Page().SetSize(102.9, 91.3);
    r.Page().SetMargins(0, 2, 2, 5);
    rep::Band &b = r.AddBand(rep::BandKind::Title, 84);
    // The height follows from the type size: size 10 gives a 5 mm label, size 6 gives 3 mm. The
    // reference it returns lets the caller set the alignment afterwards.
    auto label = [&b](const QString &nome, double x, double y, double w, const QString &testo,
                      double size = 7, bool bold = false) -> rep::Label & {
        auto &l = b.Add<rep::Label>(nome, x, y, w, size * 0.5, testo);
        l.GetFont().size = size;
        l.GetFont().bold = bold;
        return l;
    };

    // The logo at half its set size, in screen units (0.25 mm each), halves to even.
    const QString logo = app::Setting(QStringLiteral("LOGO"));
    if (!logo.isEmpty()) {
        // Dividing by 2.0 keeps the half that the rounding then decides: a setting of 101 gives
        // 50.5, rounded to 50, so 12.5 mm; 103 gives 51.5, rounded to 52, so 13 mm.
        const double larghezza =
            std::nearbyint(app::SettingInteger(QStringLiteral("LogoLarghezza")) / 2.0) * 0.25;
        const double altezza =
            std::nearbyint(app::SettingInteger(QStringLiteral("LogoAltezza")) / 2.0) * 0.25;
        auto &immagine = b.Add<rep::Image>(QStringLiteral("Logo"), 2, 0, larghezza, altezza, logo);
        immagine.SetKeepAspect(true);
    }
    const QString cee = app::Setting(QStringLiteral("USER_CEE"));
    if (!cee.isEmpty()) {
        // The health mark: the approval number between "I" and "CEE", framed.
        b.Add<rep::Shape>(QStringLiteral("Cornice"), 72, 0, 26, 11, rep::ShapeKind::Rectangle);
        const QStringList righe{QStringLiteral("I"), cee, QStringLiteral("CEE")};
        // The lines start at 0.5, 4 and 7.5 mm and are 3 mm high, so the last ends at 10.5 mm,
        // just inside the 11 mm frame. A larger type or a fourth line would need a taller frame.
        for (int i = 0; i < righe.size(); ++i)
            label(QStringLiteral("Cee%1").arg(i), 72, 0.5 + i * 3.5, 26, righe.at(i), 6, true)
                .SetAlignment(rep::Align::Center);
    }
    label(QStringLiteral("Descrizione"), 2, 14, 98, Testo(lotto, "DESCRIZIONE"), 10, true);
    label(QStringLiteral("Scientifica"), 2, 19, 98, Testo(lotto, "SCIENTIFICA"), 8);
    label(QStringLiteral("TipoProdotto"), 2, 24, 98, Testo(lotto, "TIPOPRODOTTO"), 7);
    label(QStringLiteral("Trattamento"), 2, 28, 98, Testo(lotto, "TRATTAMENTO"), 6);
    // The content is the package's weight: both captions stand before its one value.
    label(QStringLiteral("CapContenuto"), 2, 33, 13, QStringLiteral("Contenuto"));
    label(QStringLiteral("CapPeso"), 17, 33, 11, QStringLiteral("Peso Kg."));
    // The mask forces a digit before the decimal separator and three after it, so half a kilo
    // prints with a leading zero and two trailing ones.
    label(
        QStringLiteral("Confezione"), 29, 33, 21,
        FormatFloat(QStringLiteral("#####0.000"), lotto.FieldByName(QStringLiteral("CONFEZIONE")).AsFloat()),
        8, true);
    label(QStringLiteral("CapLotto"), 52, 33, 15, QStringLiteral("Lotto"));
    label(QStringLiteral("NumeroLotto"), 66, 33, 34, Testo(lotto, "NUMEROLOTTO"), 8, true);
    label(QStringLiteral("CapCodice"), 52, 37, 15, QStringLiteral("Codice"));
    label(QStringLiteral("Ean"), 66, 37, 34, Testo(lotto, "EAN"), 8);
    label(QStringLiteral("CapZona"), 2, 41, 20, QStringLiteral("Zona"));
    label(QStringLiteral("Zona"), 24, 41, 76, Testo(lotto, "ZONA"), 7);
    label(QStringLiteral("CapScadenza"), 2, 46, 60, QStringLiteral("Da consumarsi preferibilmente entro il"));
    label(QStringLiteral("Scadenza"), 62, 46, 38,
          lotto.FieldByName(QStringLiteral("SCADENZA")).AsDate().toString(QStringLiteral("dd/MM/yyyy")), 8,
          true);

    // The symbol carries the whole element string, letters of the batch number included.
    const warehouse::lotti::TestiGs1 gs1 =
        warehouse::lotti::Gs1(Testo(lotto, "EAN"), lotto.FieldByName(QStringLiteral("SCADENZA")).AsDate(),
                              Testo(lotto, "NUMEROLOTTO"), !Testo(lotto, "DESCRIZIONE").isEmpty());
    // The symbol fills 52 to 74 mm, directly above the Ean128 text at 75 mm.
    auto &codice = b.Add<rep::Barcode>(QStringLiteral("Barcode"), 4, 52, 94, 22, rep::Symbology::Gs1_128);
    codice.SetData(gs1.elementi);
    // The symbol's own caption is off because the label below prints the field EAN128 in its
    // place. Bars and text thus come from two sources, the Gs1() call and that field, and a change
    // to the element string has to reach both.
    codice.SetHumanReadable(false);
    auto &umano = label(QStringLiteral("Ean128"), 2, 75, 98, Testo(lotto, "EAN128"), 8);
    umano.SetAlignment(rep::Align::Center);
}

// Only the layout happens here. The query arrives already open and must offer the field Fornitore,
// which is not in its SELECT: the factory in RegisterLottiReports adds it as a calculated field.
TRepCLot::TRepCLot(QObject *owner, db::Query &lotti)
    : TRepElenco(owner, QStringLiteral("Elenco Lotti Magazzino"), lotti, true)
{
    QuickRep1.Description() = QStringList{QStringLiteral("Elenco Lotti"), QStringLiteral("Magazzino ")};
    QuickRep1.SetPrintIfEmpty(false);
    // Both dates get the room of a whole dd/mm/yyyy; the list is narrowed to the page as a whole.
    SetColumns({{QStringLiteral("Codice"), QStringLiteral("ID_ART"), 18},
                {QStringLiteral("Descrizione"), QStringLiteral("DESCRIZ"), 32},
                {QStringLiteral("Lotto"), QStringLiteral("NUMEROLOTTO"), 16},
                {QStringLiteral("Colli"), QStringLiteral("COLLI"), 10, true},
                {QStringLiteral("Imballo"), QStringLiteral("CONFEZIONE"), 14, true},
                {QStringLiteral("Fornitore"), QStringLiteral("Fornitore"), 24},
                {QStringLiteral("Zona"), QStringLiteral("ZONA"), 16},
                {QStringLiteral("Produzione"), QStringLiteral("PRODUZIONE"), 22},
                {QStringLiteral("Scadenza"), QStringLiteral("SCADENZA"), 22}});
    DataInPiede();
}

namespace warehouse {

QString FileEtichetta()
{
    // The folder is read from the settings at each call, so a changed PATHWMF takes effect without
    // a restart.
    return QDir(app::Setting(QStringLiteral("PATHWMF"))).filePath(QStringLiteral("report.png"));
}

namespace {

// The picture of the first page, written whole or not at all.
bool ScriviImmagine(const rep::PreparedReport &pagine)
{
    // Page 0 is rendered below, so a report without pages has to stop here.
    if (pagine.PageCount() == 0) return false;
    const QImage immagine = rep::RenderPage(pagine, 0, 300);
    const QString destinazione = FileEtichetta();
    const QString temporaneo = destinazione + QStringLiteral(".tmp");
    // The format is named explicitly because QImage would otherwise derive it from the suffix, and
    // ".tmp" is not an image type. Writing to the side file first means a failed save leaves the
    // previous picture untouched.
    if (immagine.isNull() || !immagine.save(temporaneo, "PNG")) {
        QFile::remove(temporaneo);
        return false;
    }
    // QFile::rename does not overwrite, so the old picture has to go first. If it cannot be
    // removed, the rename fails too and the caller reports the error.
    QFile::remove(destinazione);
    if (!QFile::rename(temporaneo, destinazione)) {
        QFile::remove(temporaneo);
        return false;
    }
    return true;
}

} // namespace

void StampaEtichettaLotto(QWidget *owner, db::Dataset &lotto, bool anteprima)
{
    // Holds the busy cursor until the function returns, whichever way it leaves.
    ui::BusyCursor busy;
    TRepLot etichetta(owner, lotto);
    // Declared outside the try block because preview, picture and printer all use these pages
    // after it.
    rep::PreparedReport pagine;
    try {
        pagine = rep::Prepare(etichetta.QuickRep1);
    } catch (const std::exception &errore) {
        ui::ShowError(errore);
        return;
    }
    if (anteprima) {
        try {
            // The user works in the preview, so the normal cursor returns for as long as it is
            // open. The guard sits inside the try block and so ends before the warning in the
            // handler appears.
            ui::SuspendBusyCursor libero;
            rep::ShowPreview(pagine, owner, false);
        } catch (const std::exception &) {
            ui::MessageDlg(QStringLiteral("Impossibile visualizzare anteprima stampa."),
                           ui::DialogType::Warning, ui::mbOk);
        }
        // A preview ends here, so the picture setting below has no influence on it.
        return;
    }
    if (app::SettingYes(QStringLiteral("ESPORTAWMF"))) {
        if (ScriviImmagine(pagine))
            ui::MessageDlg(QStringLiteral("Immagine etichetta generata con successo."),
                           ui::DialogType::Information, ui::mbOk);
        else
            ui::MessageDlg(QStringLiteral("Errore durante la creazione del file immagine."),
                           ui::DialogType::Warning, ui::mbOk);
        return;
    }
    try {
        rep::PrintReport(pagine, rep::PrintOptions{});
    } catch (const std::exception &errore) {
        ui::ShowError(errore);
    }
}

void RegisterLottiReports()
{
    if (app::IsRegistered(143)) return;
    // The lambda runs when the report is requested, not at registration, so it sees the print
    // settings as they are at that moment.
    app::RegisterReport(143, [](const app::ReportContext &context) {
        auto *query = new db::Query(Dati->Database2, context.owner);
        query->SetSQL(QStringLiteral(
            "select a.id_art,a.descriz,l.numerolotto,l.confezione,l.colli,l.produzione,l.scadenza,l.zona,"
            "l.provenienza,l.ean\n"
            "from lotti l,articoli a\n"
            "where l.codicearticolo=a.cod_art and l.numerolotto is not null\n"
            "order by produzione"));
        if (FImposta && FImposta->RadioButton2->isChecked()) {
            query->SetSQLLine(2, query->SQL().at(2) +
                                     QStringLiteral(" and l.produzione between :Inizio and :Fine"));
            query->ParamByName(QStringLiteral("Inizio")).SetValue(FImposta->DataInizio);
            query->ParamByName(QStringLiteral("Fine")).SetValue(FImposta->DataFine);
        }
        query->AddCalcField(QStringLiteral("Fornitore"), db::FieldType::String, 40);
        query->AddField(QStringLiteral("CONFEZIONE")).SetDisplayFormat(QStringLiteral("####0.000"));
        // Runs a separate lookup for a row with a positive PROVENIENZA; zero or a negative number
        // gives an empty supplier instead of a search.
        query->OnCalcFields = [](db::Dataset &d) {
            const int provenienza = d.FieldByName(QStringLiteral("PROVENIENZA")).AsInteger();
            d.FieldByName(QStringLiteral("Fornitore"))
                .SetValue(provenienza > 0
                              ? Dati->Database2->SelectValue(
                                    QStringLiteral("SELECT NOMINATIVO FROM FORNITORI WHERE COD_CLI = ?"),
                                    {provenienza})
                              : QVariant());
        };
        // Opened once the parameters, the calculated field and its handler are in place, so that
        // the first row is already complete.
        query->Open();
        auto *form = new TRepCLot(context.owner, *query);
        form->CopiaTesti(context.headerText, context.footerText);
        return form->Job();
    });
}

} // namespace warehouse
