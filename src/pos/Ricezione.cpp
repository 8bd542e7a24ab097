/*
 * Receives the day's sales from tills or scales and opens the posting form on the result.
 * RicezioneDatiVendita first settles files left by an earlier reception, then shows TFRicevi,
 * whose Button1Click prepares the parameters or the scale's request files and runs the driver
 * program. The steps are linked by files on disk: success is judged only by whether an output file
 * exists afterwards. Models, paths and parameters are read from Dati->Preferiti and the
 * application settings, so Dati must be ready before anything here runs.
 */
#include "pos/Ricezione.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Italian.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/io/FixedWidth.h"
#include "platform/io/Unita.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Modal.h"
#include "pos/FileArticoli.h"
#include "pos/IntervalloCasse.h"
#include "pos/Periferiche.h"
#include "pos/Programmi.h"
#include "pos/Rapporto.h"
#include "pos/Trasmissione.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabBar>
#include <QVBoxLayout>

#include <optional>

namespace pos {

namespace {

// Trimming makes a setting of blanks count as empty, which the callers test to skip a missing file
// or program.
QString Preferito(const char *colonna)
{
    return Dati->Preferiti->FieldByName(QString::fromLatin1(colonna)).AsString().trimmed();
}

QString Testo(const QVariant &valore)
{
    return valore.isNull() ? QString() : valore.toString().trimmed();
}

// Turns the write error into db::Error, the type the rest of this code throws and catches. Files
// that belong together must be passed in one call.
void Scrivi(const QList<io::OutputFile> &files)
{
    try {
        io::WriteFilesTogether(files);
    } catch (const io::WriteError &errore) {
        throw db::Error(errore.Message());
    }
}

} // namespace

// The routine name selects the source of the line; an unknown or empty routine gives an empty
// line, not an error.
QString ParametriRicezione(const ParametriCasse &p)
{
    if (p.routine == QLatin1String("NCRUnigalaxy")) return ParametriDatati(p.parametriRx, p.data);
    // These three models take PosParamTx here, not PosParamRx. With batch set, the mask built from
    // the till count and interval replaces that line entirely and the date is not used.
    if (p.routine == QLatin1String("SwedaBrainPos") || p.routine == QLatin1String("Rch2000") ||
        p.routine == QLatin1String("RchGlobe"))
        return p.batch ? MascheraCasse(p.casse, p.dalla, p.alla) : ParametriDatati(p.parametriTx, p.data);
    if (p.routine == QLatin1String("RchServer")) return p.parametriRx;
    return QString();
}

// Builds the file in memory in two steps: the label format gives two price lists, then each PLU
// code is priced for `oggi` against them. Nothing is written here; PassoBilancia stores the bytes.
QByteArray RicaricaBerkelCX(db::Database &main, int decimaliImporti, const QDate &oggi)
{
    QSqlQuery formato = main.Run(QStringLiteral("SELECT LISTINO1, LISTINO2 FROM FORMATI WHERE TIPO = ?"),
                                 {app::Setting(QStringLiteral("Etichetta"))});
    // Both stay 0 when the label format has no row, and the price lookup still runs with them.
    int listino1 = 0, listino2 = 0;
    if (db::Avanti(formato)) {
        listino1 = formato.value(0).toInt();
        listino2 = formato.value(1).toInt();
    }
    formato.finish();
    // The joins are inner, so an article without a department, or whose department has no VAT row,
    // is left out. An article with two PLU codes gives two rows.
    QSqlQuery plu = main.Run(QStringLiteral(
        "select a.cod_art,a.id_art,a.descriz,l.id_for,i.ali_iva from listfor l,articoli a,reparti r,iva i "
        "where l.tipocodice='PLU' and a.cod_art=l.cod_art and a.cod_rep=r.cod_rep and r.cod_iva=i.cod_iva "
        "order by l.id_for"));
    // Prepared once outside the loop and executed again for each PLU row.
    QSqlQuery prezzo =
        main.Prepare(QStringLiteral("select pre from trovaprezzo(?, ?, ?, ?) where pre is not null"));
    QList<RigaVariazione> righe;
    while (db::Avanti(plu)) {
        RigaVariazione r;
        r.idArt = Testo(plu.value(1));
        r.descrizione = Testo(plu.value(2));
        r.codice = Testo(plu.value(3));
        r.iva = plu.value(4).toInt();
        db::Exec(prezzo, {plu.value(0), listino1, listino2, oggi});
        // Without a price the row keeps the default of RigaVariazione and still goes into the
        // file.
        if (db::Avanti(prezzo)) r.prezzo = prezzo.value(0).toDouble();
        // At most one row is read, so the cursor has to be closed before the next execution of the
        // same statement.
        prezzo.finish();
        righe << r;
    }
    OpzioniFile opzioni;
    opzioni.decimaliImporti = decimaliImporti;
    return FileBerkelCX(righe, opzioni);
}

// The copy comes before the removal, so a failed copy leaves the original in place. If the removal
// fails, both exist and the next reception finds the file again.
QString ArchiviaPendente(const QString &file, const QString &cartella, Periferica tipo, int deposito)
{
    const QString archivio =
        CopiaInArchivio(file, io::PercorsoLocale(NomeArchivio(cartella, tipo, DataVendite(file), deposito)));
    if (!QFile::remove(file)) throw db::Error(QStringLiteral("Impossibile eliminare il file %1.").arg(file));
    return archivio;
}

TFRicevi::TFRicevi(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FRicevi"));
    setWindowTitle(QStringLiteral("Ricezione Dati Vendita Articoli"));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabBar(this);
    // The tab order matters: Button1Click takes index 0 as the tills and any other index as the
    // scales.
    PageControl1->addTab(QStringLiteral("Barriera Casse"));
    PageControl1->addTab(QStringLiteral("Rete Bilance"));
    layout->addWidget(PageControl1);
    LabelCassa = new QLabel(QStringLiteral("Tipo Cassa ") + Preferito("ModelloCassa"), this);
    LabelBilancia = new QLabel(QStringLiteral("Tipo Bilancia ") + Preferito("ModelloBilancia"), this);
    layout->addWidget(LabelCassa);
    layout->addWidget(LabelBilancia);

    auto *intervallo = new QHBoxLayout;
    const pos::IntervalloCasse casse =
        pos::AggiungiIntervalloCasse(this, intervallo, QStringLiteral("dalla "), QStringLiteral("alla"));
    SpinDalla = casse.dalla;
    SpinAlla = casse.alla;
    intervallo->addStretch();
    layout->addLayout(intervallo);

    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    Button1 = new QPushButton(QStringLiteral("&Ricevi"), this);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    pulsanti->addWidget(Button1);
    pulsanti->addWidget(Button2);
    layout->addLayout(pulsanti);
    // Guarded wraps the whole click, because an exception must not escape into Qt's event loop.
    connect(Button1, &QPushButton::clicked, this, [this] { ui::Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 180);
}

TFRicevi::~TFRicevi() = default;

// Writes what the scale's driver needs to find, so it must run before the program starts. A model
// that is unknown, or has neither of these steps, writes nothing.
void TFRicevi::PassoBilancia(const QString &modello)
{
    const ModelloBilancia *m = TrovaBilancia(modello);
    const QString passo = m ? m->primaDellaRicezione : QString();
    if (passo == QLatin1String("BerkelCX")) {
        ui::BusyCursor attesa;
        const QString file = io::PercorsoLocale(Preferito("BilInput"));
        Scrivi({{file, RicaricaBerkelCX(*Dati->Database2, app::SettingInteger(QStringLiteral("Decimali")),
                                        QDate::currentDate())}});
    } else if (passo == QLatin1String("BerkelMX")) {
        // Both files go in a single call, so the request and its control file are written
        // together.
        Scrivi({{io::PercorsoLocale(QStringLiteral("C:\\MX100\\Com-File\\Totalcom.012")),
                 RichiestaTotaliBerkelMX()},
                {io::PercorsoLocale(QStringLiteral("C:\\MX100\\Filedef.ctl")), ControlloTotaliBerkelMX()}});
    }
}

// The chosen tab decides which settings supply the program. The scales get an empty parameter line
// and their preparatory files instead. The dialog is accepted whether or not a program was
// configured; the caller then looks for the output file.
void TFRicevi::Button1Click()
{
    Button1->setEnabled(false);
    if (PageControl1->currentIndex() == 0) {
        // An unknown model leaves the routine empty, so the configured program starts without
        // parameters.
        const ModelloCassa *m = TrovaCassa(Preferito("ModelloCassa"));
        ParametriCasse p;
        p.routine = m ? m->parametriRicezione : QString();
        // Read without Preferito, so spaces at either end of the parameter lines are kept.
        p.parametriRx = Dati->Preferiti->FieldByName(QStringLiteral("PosParamRx")).AsString();
        p.parametriTx = Dati->Preferiti->FieldByName(QStringLiteral("PosParamTx")).AsString();
        p.batch = Dati->Preferiti->FieldByName(QStringLiteral("PosBatch")).AsBoolean();
        p.casse = Dati->Preferiti->FieldByName(QStringLiteral("PosNrCasse")).AsInteger();
        p.dalla = SpinDalla->value();
        p.alla = SpinAlla->value();
        // The drivers read the date as the program writes it, whatever the machine's locale.
        p.data = FormatDate(QDate::currentDate());
        Parametri = ParametriRicezione(p);
        Programma = Preferito("PosRxDati");
    } else {
        PassoBilancia(Preferito("ModelloBilancia"));
        Parametri.clear();
        Programma = Preferito("BilRxDati");
    }
    // Without a driver program there is nothing to wait for.
    if (!Programma.isEmpty()) {
        TFProgrammi programma(this);
        programma.setWindowTitle(QStringLiteral("Ricezione Venduto Articoli"));
        programma.Label2->setText(RigaProgramma(Programma, Parametri));
        ui::ShowModal(&programma);
    }
    accept();
}

// Order of work: leftover till file, leftover scale file, reception form, posting form. Cancel at
// either question ends the whole operation with the files untouched.
void RicezioneDatiVendita(QWidget *owner)
{
    const QString posOutput = io::PercorsoLocale(Preferito("PosOutput"));
    const QString bilOutput = io::PercorsoLocale(Preferito("BilOutput"));
    const int magRif = app::SettingInteger(QStringLiteral("MagRif"));
    // Set when the user chooses to post a leftover file; the reception form is then skipped and
    // the posting form opens on that file.
    bool completa = false;
    // Returns true to go on and false to stop the whole reception. An absent file or an empty path
    // counts as settled and asks nothing.
    const auto pendente = [&](const QString &file, const QString &domanda, const char *cartella,
                              Periferica tipo) {
        if (file.isEmpty() || !QFileInfo::exists(file)) return true;
        const int risposta = ui::MessageDlg(domanda, ui::DialogType::Warning, ui::mbYesNoCancel);
        if (risposta == ui::mrCancel) return false;
        // A posting that stopped after its commit left the file behind: it is never posted again,
        // and whatever the answer, its research file is written and its archive gets the marks of
        // its codes not found.
        const std::optional<VenditaRegistrata> registrata =
            CercaRegistrata(*Dati->Database2, tipo, Impronta(file));
        // Yes on an unposted file keeps it in place for the posting form. If it was already
        // posted, the user is told so and the reception ends.
        if (risposta == ui::mrYes) {
            if (!registrata) {
                completa = true;
                return true;
            }
            QString testo = MessaggioRegistrata(file, *registrata);
            // An archiving error is added to the message, so the user still learns that the sales
            // were already posted.
            try {
                testo += QStringLiteral("\nIl file è stato archiviato in %1.")
                             .arg(ArchiviaRegistrata(*Dati->Database2, file, *registrata));
            } catch (const db::Error &errore) {
                testo += QLatin1Char('\n') + errore.Message();
            }
            ui::MessageDlg(testo, ui::DialogType::Warning, ui::mbOk);
            return false;
        }
        // On No, errors are not caught: they leave the function before the driver can be started
        // over the old file.
        if (registrata)
            ArchiviaRegistrata(*Dati->Database2, file, *registrata);
        else
            ArchiviaPendente(file, Preferito(cartella), tipo, magRif);
        return true;
    };
    if (!pendente(
            posOutput,
            QStringLiteral("Trovata una chiusura casse non scaricata. Si desidera completare l'operazione ?"),
            "PathChiusure", Periferica::Casse))
        return;
    // If the till file is to be completed, the scales are not asked about and their file waits for
    // a later reception.
    if (!completa &&
        !pendente(bilOutput,
                  QStringLiteral(
                      "Trovata una chiusura bilance non scaricata. Si desidera completare l'operazione ?"),
                  "PathChiusureBil", Periferica::Bilance))
        return;

    ui::BusyCursor attesa;
    if (!completa) {
        TFRicevi form(owner);
        form.setWindowTitle(QStringLiteral("Ricezione Dati Vendita"));
        ui::ShowModal(&form);
    }
    // The tills come first: when both files exist only theirs is opened, and the scale file is
    // found as a leftover next time.
    if (!posOutput.isEmpty() && QFileInfo::exists(posOutput))
        MostraRapporto(owner, Periferica::Casse);
    else if (!bilOutput.isEmpty() && QFileInfo::exists(bilOutput))
        MostraRapporto(owner, Periferica::Bilance);
    else
        ui::MessageDlg(QStringLiteral("Nessun file di chiusura ricevuto."), ui::DialogType::Information,
                       ui::mbOk);
}

} // namespace pos
