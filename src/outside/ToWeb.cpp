/*
 * Builds the text files sent to the web shop, the shipped-orders answer and the stock list, and
 * shows the progress of the first in a small window. OrdiniEvasi opens the window and InviaDati
 * fills the options from the settings, then calls FileOrdiniEvasi, which reports back through
 * callbacks on the same thread. FileOrdiniEvasi works in two passes: it gathers documents into the
 * local staging tables while a map keeps running totals per web order, commits, then reads the
 * tables back to compose one line per order. The stock list skips the window and the staging and
 * is run from a registered command. Both outputs reach the disk only after their whole content has
 * been built in memory.
 */
#include "outside/ToWeb.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "outside/Commercio.h"
#include "platform/core/Italian.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/io/FixedWidth.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "printing/Imposta.h"

#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <cmath>

TToWeb::TToWeb(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Preparazione file aggiornamento sito web"));
    // Closing the window deletes it, which is why OrdiniEvasi can create it with new and keep no
    // pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    Trovati = new QLabel(QStringLiteral("0"));
    Inviati = new QLabel(QStringLiteral("0"));
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setValue(0);
    Button1 = new QPushButton(QStringLiteral("Chiudi"));
    auto *monitor = new QGridLayout;
    ui::AddLabelled(monitor, 0, 0, QStringLiteral("Documenti trovati"), Trovati);
    ui::AddLabelled(monitor, 1, 0, QStringLiteral("Documenti inviati"), Inviati);
    monitor->addWidget(ProgressBar1, 2, 0, 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ui::Group(QStringLiteral(" Monitor "), monitor, this));
    layout->addLayout(ui::ButtonRow({Button1}));
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
}

// The callbacks set here capture this and the labels, so they are valid only while the window
// lives; FileOrdiniEvasi calls them before it returns and keeps nothing afterwards. Any exception,
// an invalid period included, ends in the log and a warning, and the success message is skipped.
void TToWeb::InviaDati(const TFImposta &impostazioni)
{
    outside::OpzioniOrdiniEvasi o;
    o.hostDivisa = app::Setting(QStringLiteral("HostDivisa")).trimmed();
    o.hostIva = app::SettingYes(QStringLiteral("HostIva"));
    o.hostUpload = app::Setting(QStringLiteral("HostUpload"));
    o.quando = QDateTime::currentDateTime();
    o.cambia = [](const QString &da, const QString &a, double importo) {
        return Dati->Cambia(da, a, importo);
    };
    o.documento = [this](int trovati, int totale) {
        // With a maximum of 0 a QProgressBar shows an endless busy animation, so a period without
        // documents gets a maximum of 1 and stays at 0.
        ProgressBar1->setMaximum(std::max(totale, 1));
        ProgressBar1->setValue(trovati);
        Trovati->setText(QString::number(trovati));
    };
    o.articolo = [this](int inviati) { Inviati->setText(QString::number(inviati)); };
    try {
        // Declared inside the try block so that it is destroyed before either message box opens.
        ui::BusyCursor attesa;
        outside::FileOrdiniEvasi(*Dati->Database2, *Dati->Database3,
                                 ParseDate(impostazioni.MaskEdit1->text()),
                                 ParseDate(impostazioni.MaskEdit2->text()), o);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Ordini evasi:" << e.what();
        ui::MessageDlg(QStringLiteral("Errore durante la creazione del file per il Web."),
                       ui::DialogType::Warning, ui::mbOk);
        return;
    }
    ui::MessageDlg(QStringLiteral("Operazione di creazione file terminata correttamente."),
                   ui::DialogType::Information, ui::mbOk);
}

namespace outside {

QString ImportoWeb(double valore)
{
    const std::optional<qint64> arrotondato = RoundedToUnits(valore, 2);
    if (!arrotondato) Money::ThrowOutOfRange();
    const qint64 centesimi = *arrotondato;
    // Tested after rounding, so an amount such as 0.001 also comes out empty and never as a lone
    // sign or point.
    if (centesimi == 0) return {};
    QString testo = QString::number(std::llabs(centesimi) / 100);
    const qint64 decimali = std::llabs(centesimi) % 100;
    if (testo == QLatin1String("0")) testo.clear();
    if (decimali != 0) {
        // Padding comes before the zero is dropped: 5 cents must read "05", since ".5" would mean
        // fifty. One chop is enough because the two digits are not both zero here.
        QString parte = QString::number(decimali).rightJustified(2, u'0');
        if (parte.endsWith(u'0')) parte.chop(1);
        testo += u'.' + parte;
    }
    return centesimi < 0 ? u'-' + testo : testo;
}

QByteArray FileGiacenzeWeb(db::Database &main, const std::function<double(int)> &giacenza)
{
    QByteArray file = "\"Codice_articolo\",\"qta\"\r\n";
    QSqlQuery q = main.Run(
        QStringLiteral("select cod_art, id_art, id_web from articoli where internet = 'S' order by cod_art"));
    while (db::Avanti(q)) {
        QString codice = q.value(2).toString().trimmed();
        if (codice.isEmpty()) codice = q.value(1).toString().trimmed();
        codice.replace(u'"', QStringLiteral("\"\""));
        const double stock = giacenza(q.value(0).toInt());
        // Zero and negative stock take the plain 0, so an empty result can come only from a
        // positive stock too large to round, and that stops the whole file.
        const std::optional<qint64> pezzi = stock > 0 ? RoundedToUnits(stock, 0) : 0;
        if (!pezzi) Money::ThrowOutOfRange();
        const QString quantita = QString::number(*pezzi);
        file += io::ToWindows1252(u'"' + codice + QStringLiteral("\",\"") + quantita + u'"') + "\r\n";
    }
    return file;
}

namespace {

// The broken bar, which is the single byte A6 in Windows-1252, so each separator still takes one
// byte after the conversion.
const QChar kSeparatore(0x00A6);

QString Separatori(int n)
{
    return QString(n, kSeparatore);
}

// Amounts are held as whole ten-thousandths, 12.34567 being 123457, so that summing many documents
// adds integers and gathers no floating-point error.
qint64 Quattro(double valore)
{
    return std::llround(valore * 10000);
}

// Goes from ten-thousandths back to the two decimals of the file: 123457 is 12.3457 and is written
// "12.35". Rounding to cents happens only here, after the sums.
QString Importo(qint64 decimillesimi)
{
    return ImportoWeb(double(decimillesimi) / 10000);
}

// What an order carries from its documents: the amounts summed, the tracking of the last.
struct OrdineEvaso {
    // All three are in ten-thousandths, as Quattro returns them.
    qint64 totale = 0, spesa1 = 0, spesa2 = 0;
    QString tracking;
};

} // namespace

int FileOrdiniEvasi(db::Database &main, db::Database &local, const QDate &inizio, const QDate &fine,
                    const OpzioniOrdiniEvasi &o)
{
    // Checked before the transaction opens, so a bad period leaves the staging tables as they
    // were.
    if (!inizio.isValid() || !fine.isValid()) throw std::runtime_error("periodo non valido");
    db::Transaction staging(local);
    // The tables must start empty: whether an order is inserted or updated is decided from the map
    // in memory, and the second pass writes out every row it finds.
    local.ExecSQL(QStringLiteral("delete from EComOrd"));
    local.ExecSQL(QStringLiteral("delete from EComDet"));

    // Ordered, so that "the last document" of an order is the latest one.
    QSqlQuery documenti = main.Run(
        QStringLiteral("select f.serieprima,f.tipodoc,f.numdoc,f.datadoc,f.imponibile,f.imposta,f.spesa1,"
                       "f.spesa2,f.letteravettura,r.divisa from fatture f,modelli m,primanota p,registro r "
                       "where f.internet='S' and f.datadoc>=? and f.datadoc<=? and f.documento=m.codice and "
                       "m.registracontabili='S' and f.serieprima=p.serieprima and p.protocollo=r.protocollo "
                       "order by f.datadoc,f.numdoc,f.serieprima"),
        {inizio.startOfDay(), fine.startOfDay()}, false);
    // The row count is taken by jumping to the last row, whose position is zero-based: position 4
    // means 5 documents. This needs a result that can move backwards, and seek(-1) then puts the
    // cursor before the first row so that the loop below starts there.
    int totale = 0;
    if (documenti.last()) totale = documenti.at() + 1;
    documenti.seek(-1);
    if (o.documento) o.documento(0, totale);

    QSqlQuery &righe = main.Cached(QStringLiteral(
        "select (colli*confezione)+(colliomaggio*confezioneomaggio) as quantita,idweb,serieweb,"
        "unitarioie,unitarioic from magazzino where serieprima=? and serieweb>0 order by "
        "seriemag"));
    QSqlQuery &nuovoOrdine = local.Cached(QStringLiteral(
        "insert into EComOrd (Prog, IdOrd, Stato, Tracking, AbTrack, TotEva, CFisso, Spese, Lav) values "
        "(?, ?, '1', ?, ?, ?, ?, ?, '1')"));
    QSqlQuery &ordine = local.Cached(QStringLiteral(
        "update EComOrd set Tracking = ?, AbTrack = ?, TotEva = ?, CFisso = ?, Spese = ? where Prog = ?"));
    QSqlQuery &articolo = local.Cached(QStringLiteral("insert into EComDet (Prog, Id, QtaEva, TotEva, "
                                                      "Prezzo, Fat, Status) values (?, ?, ?, ?, ?, ?, '1')"));

    // Running totals by web order. The order's row is rewritten from here at each line, so it
    // already holds the right sums whichever document turns out to be the last.
    QMap<qint64, OrdineEvaso> ordini;
    int trovati = 0;
    while (db::Avanti(documenti)) {
        const QString divisa = documenti.value(9).toString().trimmed();
        // Converts from the document's currency to the shop's and returns ten-thousandths, so its
        // results must not go through Quattro again.
        const auto cambia = [&](double importo) { return Quattro(o.cambia(divisa, o.hostDivisa, importo)); };
        const double imponibile =
            documenti.value(4).toDouble() + (o.hostIva ? documenti.value(5).toDouble() : 0.0);
        // The taxable amount, with tax when the shop wants it, is brought to four decimals before
        // the conversion as well as after it.
        const qint64 totaleDoc = cambia(double(Quattro(imponibile)) / 10000);
        const qint64 spesa1 = cambia(documenti.value(6).toDouble());
        const qint64 spesa2 = cambia(documenti.value(7).toDouble());
        const QString tracking = documenti.value(8).toString().trimmed().left(15);
        const QString fat = QString(documenti.value(1).toString().trimmed() + QStringLiteral(" nr. ") +
                                    documenti.value(2).toString() + QStringLiteral(" del ") +
                                    FormatDate(documenti.value(3).toDate()))
                                .left(20);
        // Starts afresh for each document. A document of 100 with three lines of order 7 adds 100
        // to that order once; if its lines belong to orders 7 and 8, each of them receives the
        // full 100.
        QMap<qint64, bool> toccati;
        db::Exec(righe, {documenti.value(0)});
        while (db::Avanti(righe)) {
            const double quantita = righe.value(0).toDouble();
            const qint64 idWeb = righe.value(1).toLongLong();
            const qint64 prezzo = cambia(double(Quattro(righe.value(o.hostIva ? 4 : 3).toDouble())) / 10000);
            // Must be read before the next statement, because operator[] on the map creates the
            // missing entry and the order would then never look new.
            const bool nuovo = !ordini.contains(idWeb);
            OrdineEvaso &evaso = ordini[idWeb];
            // A document adds its amounts once to each order it ships, however many lines.
            if (!toccati.contains(idWeb)) {
                toccati.insert(idWeb, true);
                evaso.totale += totaleDoc;
                evaso.spesa1 += spesa1;
                evaso.spesa2 += spesa2;
                evaso.tracking = tracking;
            }
            // Follows the tracking of the latest document, so the flag returns to "0" when that
            // document carries none.
            const QString ab = evaso.tracking.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
            if (nuovo)
                db::Exec(nuovoOrdine, {idWeb, QString::number(idWeb), evaso.tracking, ab,
                                       Importo(evaso.totale), Importo(evaso.spesa1), Importo(evaso.spesa2)});
            else
                db::Exec(ordine, {evaso.tracking, ab, Importo(evaso.totale), Importo(evaso.spesa1),
                                  Importo(evaso.spesa2), idWeb});
            // The line total multiplies the quantity by a price already in ten-thousandths: 3
            // pieces at 12.5 give 3 × 125000 = 375000, written "37.5". ImportoWeb also formats the
            // quantity, so 2.5 stays "2.5".
            db::Exec(articolo, {idWeb, righe.value(2).toString(), ImportoWeb(quantita),
                                Importo(std::llround(quantita * double(prezzo))), Importo(prezzo), fat});
        }
        // The statement is cached and run again for the next document, so its result is released
        // first.
        righe.finish();
        // Counts every document read, also one without any web line.
        ++trovati;
        if (o.documento) o.documento(trovati, totale);
    }
    documenti.finish();
    staging.Commit();

    QByteArray contenuto = io::ToWindows1252(IntestazioneRisposta(o.quando)) + "\r\n";
    QSqlQuery staged = local.Run(QStringLiteral("select Prog, IdOrd, Stato, Tracking, AbTrack, TotEva, "
                                                "CFisso, Spese, Lav from EComOrd order by Prog"));
    QSqlQuery &dettagli = local.Cached(QStringLiteral(
        "select Id, QtaEva, TotEva, Prezzo, Fat, Status from EComDet where Prog = ? order by rowid"));
    int scritti = 0;
    while (db::Avanti(staged)) {
        const auto campo = [&staged](int i) { return staged.value(i).toString(); };
        // Several separators in a row leave empty fields between two values: two of them leave
        // one, four leave three. The counts are therefore part of the layout, and changing one
        // shifts every field after it.
        QString riga = campo(1) + Separatori(2) + campo(2) + Separatori(4) + campo(3) + Separatori(1) +
                       campo(4) + Separatori(3) + campo(5) + Separatori(1) + campo(6) + Separatori(1) +
                       campo(7) + Separatori(2) + campo(8) + QStringLiteral("[#]") + Separatori(16) +
                       QStringLiteral("[#]");
        db::Exec(dettagli, {staged.value(0)});
        int inviati = 0;
        while (db::Avanti(dettagli)) {
            const auto voce = [&dettagli](int i) { return dettagli.value(i).toString(); };
            // The mark goes between items, so the first one has none before it.
            if (inviati > 0) riga += QStringLiteral("<#>");
            riga += voce(0) + Separatori(4) + voce(1) + Separatori(1) + voce(2) + Separatori(2) + voce(3) +
                    Separatori(2) + voce(4) + Separatori(1) + voce(5) + Separatori(3);
            ++inviati;
            if (o.articolo) o.articolo(inviati);
        }
        dettagli.finish();
        contenuto += io::ToWindows1252(riga) + "\r\n";
        ++scritti;
    }
    // Nothing touches the upload path before this point, so a failure in either pass leaves the
    // previous file in place.
    io::WriteFilesTogether({{o.hostUpload, contenuto}});
    return scritti;
}

void OrdiniEvasi(QWidget *owner, const TFImposta &impostazioni)
{
    auto *form = new TToWeb(owner);
    // Shown before the work starts because InviaDati returns only when the file is finished or has
    // failed.
    form->show();
    form->InviaDati(impostazioni);
}

void RegistraGiacenzeWeb()
{
    app::FormCommand comando;
    // The setting and the stock are read when the command runs, not when it is registered. Errors
    // are caught here so that none escapes into the caller, and success shows no message.
    comando.run = [](QWidget *) {
        try {
            ui::BusyCursor attesa;
            const QByteArray file =
                FileGiacenzeWeb(*Dati->Database2, [](int articolo) { return Dati->Giacenza(articolo); });
            io::WriteFilesTogether({{app::Setting(QStringLiteral("HostUpload")), file}});
        } catch (const std::exception &e) {
            qWarning().noquote() << "Giacenze web:" << e.what();
            ui::MessageDlg(QStringLiteral("Errore durante la creazione del file per il Web."),
                           ui::DialogType::Warning, ui::mbOk);
        }
    };
    app::CommandRegistry::Instance().Register(app::Command::GiacenzaArticoliWeb, comando);
}

} // namespace outside
