/*
 * Two dialogs take web orders from a file to their registration. TFCommerce reads the file, shows
 * its totals, opens TFInternet modally and closes after it. TFInternet lists the orders, lets the
 * user accept or refuse each one and runs the processing. No order is passed from one window to
 * the other: TFInternet reads what it shows from the ECom tables of Database3. RegistraCommercio
 * binds the first window to its command and can start the reading from a setting, so the whole
 * chain may run without a click on the first window.
 */
#include "outside/Commerce.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "outside/Commercio.h"
#include "outside/OrdiniWeb.h"
#include "platform/core/Italian.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

TFCommerce::TFCommerce(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Commercio Elettronico"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Qt deletes the closed window later, from the event loop, which lets LeggiFile still return
    // after Button3Click has closed it. The object must therefore live on the heap.
    setAttribute(Qt::WA_DeleteOnClose);
    Edit1 = new QLineEdit;
    Edit1->setReadOnly(true);
    Button1 = new QPushButton(QStringLiteral("&Sfoglia..."));
    Ordini = new QLabel(QStringLiteral("0"));
    Articoli = new QLabel(QStringLiteral("0"));
    Valore = new QLabel;
    ProgressBar1 = new QProgressBar;
    Button3 = new QPushButton(QStringLiteral("&Dettagli..."));
    Button3->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("&Chiudi"));
    auto *monitor = new QGridLayout;
    ui::AddLabelled(monitor, 0, 0, QStringLiteral("Ordini Rilevati"), Ordini);
    ui::AddLabelled(monitor, 1, 0, QStringLiteral("Articoli Ordinati"), Articoli);
    ui::AddLabelled(monitor, 2, 0, QStringLiteral("Valore Ordini ") + app::Setting(QStringLiteral("Divisa")),
                    Valore);
    monitor->addWidget(ProgressBar1, 3, 0, 1, 2);
    auto *layout = new QVBoxLayout(this);
    auto *file = new QHBoxLayout;
    file->addWidget(Edit1, 1);
    file->addWidget(Button1);
    layout->addLayout(file);
    layout->addWidget(ui::Group(QStringLiteral(" Monitor "), monitor, this));
    layout->addLayout(ui::ButtonRow({Button3, Button2}));
    connect(Button1, &QPushButton::clicked, this, [this] {
        QString path;
        if (ui::OpenFileName(QString(), QStringLiteral("Nivora 1.0 (*.nvq);;Tutti (*.*)"), path))
            LeggiFile(path);
    });
    connect(Button3, &QPushButton::clicked, this, &TFCommerce::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::close);
}

// On failure it shows a message, returns false and leaves the earlier totals as they were. On
// success it returns only after the order window has been dismissed, when this window is already
// closed, so a caller should not go on using the form.
bool TFCommerce::LeggiFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::MessageDlg(QStringLiteral("File ") + path + QStringLiteral(" non trovato."),
                       ui::DialogType::Warning, ui::mbOk);
        return false;
    }
    const QString da = app::Setting(QStringLiteral("HostDivisa")), a = app::Setting(QStringLiteral("Divisa"));
    outside::LetturaOrdini lettura;
    try {
        // The reader calls the conversion back while it works, so an exception from the conversion
        // that the reader lets through also ends in the handlers below, and no total is shown.
        lettura = outside::LeggiFileOrdini(*Dati->Database3, file.readAll(),
                                           [&](double totale) { return Dati->Cambia(da, a, totale); });
    } catch (const outside::FileOrdiniErrato &e) {
        ui::ShowMessage(QStringLiteral("File ") + path + QStringLiteral(" non letto. ") + e.Messaggio());
        return false;
    } catch (const std::exception &e) {
        ui::ShowMessage(QStringLiteral("File ") + path + QStringLiteral(" non letto. ") +
                        QString::fromUtf8(e.what()));
        return false;
    }
    Edit1->setText(lettura.intestazione);
    Ordini->setText(QString::number(lettura.ordini));
    Articoli->setText(QString::number(lettura.articoli));
    // The reader's value counts ten-thousandths of the currency unit: 1234500 shows as 123,45.
    Valore->setText(ItalianLocale().toString(lettura.valore / 10000.0, 'f', 2));
    // Maximum and value are equal, so the bar is full. The added 1 keeps the range at 0 to 1 when
    // the file holds no orders; a range of 0 to 0 would make Qt show an endless busy bar.
    ProgressBar1->setMaximum(lettura.ordini + 1);
    ProgressBar1->setValue(lettura.ordini + 1);
    Button3->setEnabled(true);
    Button3Click();
    return true;
}

void TFCommerce::Button3Click()
{
    {
        ui::BusyCursor attesa;
        TFInternet form(this);
        ui::ShowModal(&form);
    }
    close();
}

TFInternet::TFInternet(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Gestione Ordini Internet"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    Ordini = new QTableWidget(0, 3);
    Ordini->setHorizontalHeaderLabels({QStringLiteral("Prog."), QStringLiteral("Data"), QString()});
    Ordini->setSelectionBehavior(QAbstractItemView::SelectRows);
    Ordini->setSelectionMode(QAbstractItemView::SingleSelection);
    Ordini->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table handles Space itself, so the keys are caught in eventFilter before they reach it.
    Ordini->installEventFilter(this);
    Ordini->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The key names are only part of the caption, as no shortcut is set on the actions. From the
    // menu the mark is set and the selection stays on the same order, while the keys move on to
    // the next one.
    auto *rifiuta = new QAction(QStringLiteral("Rifiuta     Canc"), Ordini);
    auto *accetta = new QAction(QStringLiteral("Accetta   Spazio"), Ordini);
    Ordini->addAction(rifiuta);
    Ordini->addAction(accetta);
    connect(rifiuta, &QAction::triggered, this, [this] { Segna("3", false); });
    connect(accetta, &QAction::triggered, this, [this] { Segna("0", false); });
    Articoli = new QTableWidget(0, 4);
    Articoli->setHorizontalHeaderLabels({QStringLiteral("Codice"), QStringLiteral("Descrizione Prodotto"),
                                         QStringLiteral("Qnt."), QStringLiteral("Annotazioni")});
    Articoli->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Button2 = new QPushButton(QStringLiteral("&Lavorazione"));
    Button2->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("&Chiudi"));
    ui::SetCancelButton(this, Button1);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setValue(0);
    auto *dettagli = new QGridLayout;
    const char *didascalie[] = {"Cognome",
                                "Nome",
                                "Società",
                                "Indirizzo",
                                "Cap",
                                "Città",
                                "Prov.",
                                "Partita Iva",
                                "Modalità di Pagamento",
                                "Modalità di Spedizione",
                                "Importo Ordine",
                                "Commenti Cliente",
                                "Stato Ordine"};
    // Each caption is also the key of its field in Campi, and MostraOrdine looks the fields up by
    // the same text. A caption changed here alone would make that lookup return a null pointer,
    // which is then dereferenced. Two fields share a grid row, each taking a column for the label
    // and one for the box: index 5, "Città", lands in row 2, column 2.
    for (int i = 0; i < int(std::size(didascalie)); ++i) {
        auto *campo = new QLineEdit;
        campo->setReadOnly(true);
        const QString didascalia = QString::fromUtf8(didascalie[i]);
        Campi.insert(didascalia, campo);
        ui::AddLabelled(dettagli, i / 2, (i % 2) * 2, didascalia, campo);
    }
    auto *destra = new QVBoxLayout;
    destra->addLayout(dettagli);
    destra->addWidget(Articoli, 1);
    auto *griglie = new QHBoxLayout;
    griglie->addWidget(Ordini);
    griglie->addLayout(destra, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(griglie);
    auto *basso = new QHBoxLayout;
    basso->addWidget(ProgressBar1, 1);
    basso->addLayout(ui::ButtonRow({Button2, Button1}));
    layout->addLayout(basso);
    connect(Button2, &QPushButton::clicked, this, &TFInternet::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    // Connected before Carica runs, because the first row selected there is what fills the details
    // when the window opens.
    connect(Ordini, &QTableWidget::currentCellChanged, this, [this] { MostraOrdine(); });
    Carica();
}

// Rebuilds the grid from the table, so the marks shown are the stored ones. Emptying it loses the
// current row and the first order is selected again; a caller that wants another row must select
// it afterwards, as Segna does. With no orders nothing is selected and the details stay empty.
void TFInternet::Carica()
{
    QSqlQuery q = Dati->Database3->Run(QStringLiteral("select Prog, Data, Lav from EComOrd order by Prog"));
    Ordini->setRowCount(0);
    while (db::Avanti(q)) {
        const int riga = Ordini->rowCount();
        Ordini->insertRow(riga);
        Ordini->setItem(riga, 0, new QTableWidgetItem(q.value(0).toString()));
        Ordini->setItem(riga, 1, new QTableWidgetItem(q.value(1).toString()));
        const QString lav = q.value(2).toString();
        // Segna writes "3" for a refused order and "0" for an accepted one. "0", like a null or
        // any value not listed here, shows as a blank cell.
        Ordini->setItem(riga, 2,
                        new QTableWidgetItem(lav == QLatin1String("1")   ? QStringLiteral("•")
                                             : lav == QLatin1String("2") ? QStringLiteral("!")
                                             : lav == QLatin1String("3") ? QStringLiteral("×")
                                                                         : QString()));
    }
    if (Ordini->rowCount() > 0 && Ordini->currentRow() < 0) Ordini->setCurrentCell(0, 0);
    MostraColonne();
}

// The order grid is as wide as its three columns: the state column is seen without scrolling.
void TFInternet::MostraColonne()
{
    // The columns must take their final width before the sum below reads it. The scroll bar is
    // counted even while hidden, so the columns still fit when a long list makes it appear.
    Ordini->resizeColumnsToContents();
    int larghezza = 2 * Ordini->frameWidth() + Ordini->verticalHeader()->sizeHint().width() +
                    Ordini->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < Ordini->columnCount(); ++c)
        larghezza += Ordini->columnWidth(c);
    Ordini->setMinimumWidth(larghezza);
}

// Runs at each change of the current cell, including the moment when Carica empties the grid and
// the row is -1. Everything is cleared first, so an order without a customer row or article lines
// shows blanks instead of the data of the order seen before.
void TFInternet::MostraOrdine()
{
    Articoli->setRowCount(0);
    for (QLineEdit *campo : std::as_const(Campi))
        campo->clear();
    const int riga = Ordini->currentRow();
    if (riga < 0) return;
    const int prog = Ordini->item(riga, 0)->text().toInt();
    const QLocale &italiano = ItalianLocale();
    ui::Guarded([&] {
        QSqlQuery c = Dati->Database3->Run(
            QStringLiteral("select Cognome, Nome, Societa, Indirizzo, Cap, Citta, Prov, Piva from EComCli "
                           "where Prog = ?"),
            {prog});
        if (db::Avanti(c)) {
            // The captions follow the column order of the select above, as one index serves both:
            // i = 2 puts Societa into "Società". A column added or moved there must be matched
            // here.
            const char *campi[] = {"Cognome", "Nome",  "Società", "Indirizzo",
                                   "Cap",     "Città", "Prov.",   "Partita Iva"};
            for (int i = 0; i < int(std::size(campi)); ++i)
                Campi.value(QString::fromUtf8(campi[i]))->setText(c.value(i).toString());
        }
        QSqlQuery o = Dati->Database3->Run(
            QStringLiteral("select ModPag, Trasp, Totale, ComCliente, Stato from EComOrd where Prog = ?"),
            {prog});
        if (db::Avanti(o)) {
            Campi.value(QStringLiteral("Modalità di Pagamento"))->setText(o.value(0).toString());
            Campi.value(QStringLiteral("Modalità di Spedizione"))->setText(o.value(1).toString());
            // The total in the firm's currency; empty when the file gives none or it cannot be
            // converted (the reading has said why).
            QString importo;
            bool ok = false;
            // The total is text in Italian notation: "1.234,50" is read as 1234.5. Text that is
            // not a number leaves `ok` false and the amount empty.
            const double totale = italiano.toDouble(o.value(2).toString().trimmed(), &ok);
            try {
                if (ok)
                    importo = italiano.toString(Dati->Cambia(app::Setting(QStringLiteral("HostDivisa")),
                                                             app::Setting(QStringLiteral("Divisa")), totale),
                                                'f', 2);
            } catch (const std::exception &) {
                importo.clear();
            }
            Campi.value(QStringLiteral("Importo Ordine"))->setText(importo);
            Campi.value(QStringLiteral("Commenti Cliente"))->setText(o.value(3).toString());
            Campi.value(QStringLiteral("Stato Ordine"))->setText(outside::TestoStato(o.value(4).toString()));
        }
        // Ordering by rowid keeps the lines in the order they were stored. "Desc" is quoted
        // because it is an SQL keyword.
        QSqlQuery q = Dati->Database3->Run(
            QStringLiteral("select Codart, \"Desc\", Qtaord, Msg from EComDet where Prog = ? order by rowid"),
            {prog});
        while (db::Avanti(q)) {
            const int r = Articoli->rowCount();
            Articoli->insertRow(r);
            for (int c = 0; c < 4; ++c) {
                QString testo = q.value(c).toString();
                if (c == 2) {
                    // "Qnt.": the quantity as a number, empty when the file gives none.
                    bool numero = false;
                    // The locale's parser also accepts words such as "inf" and "nan", hence the
                    // finite test. "3" shows as 3,00, and a quantity that fails either test leaves
                    // the cell empty.
                    const double quantita = italiano.toDouble(testo.trimmed(), &numero);
                    testo =
                        numero && std::isfinite(quantita) ? italiano.toString(quantita, 'f', 2) : QString();
                }
                Articoli->setItem(r, c, new QTableWidgetItem(testo));
            }
        }
    });
}

// Stores the mark on the current order and reloads the grid. A disabled Button2 means that the
// orders have been processed in this window, and from then on the marks can no longer be changed.
void TFInternet::Segna(const char *lav, bool avanti)
{
    const int riga = Ordini->currentRow();
    if (riga < 0 || !Button2->isEnabled()) return;
    Dati->Database3->ExecSQL(QStringLiteral("update EComOrd set Lav = ? where Prog = ?"),
                             {QLatin1String(lav), Ordini->item(riga, 0)->text().toInt()});
    Carica();
    // Carica has gone back to the first order, so the position is restored from the row saved
    // before it. With `avanti` the next row is taken, held at the last one: in a grid of 5 orders,
    // row 4 gives min(5, 4) = 4.
    Ordini->setCurrentCell(avanti ? std::min(riga + 1, Ordini->rowCount() - 1) : riga, 0);
}

bool TFInternet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Ordini && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Delete) {
            Segna(key == Qt::Key_Space ? "0" : "3", true);
            // The key is consumed here, so the table does not also act on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFInternet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window gets a show event each time it is shown again; the flag limits the automatic
    // processing to the first one.
    if (m_mostrata) return;
    m_mostrata = true;
    // Processed once the window is up: run from inside the show, its message boxes left the
    // window at a size that cut every field.
    if (app::SettingYes(QStringLiteral("HostImporta")))
        QMetaObject::invokeMethod(this, &TFInternet::Button2Click, Qt::QueuedConnection);
    else
        Ordini->setFocus();
}

void TFInternet::Button2Click()
{
    // The queued call from showEvent comes here without a click, so the button's state has to be
    // tested in the code too.
    if (!Button2->isEnabled()) return;
    outside::OpzioniWeb o;
    o.modelloImp = app::Setting(QStringLiteral("ModelloImp")).trimmed();
    o.hostDivisa = app::Setting(QStringLiteral("HostDivisa")).trimmed();
    o.divisa = app::Setting(QStringLiteral("Divisa")).trimmed();
    o.hostIva = app::SettingYes(QStringLiteral("HostIva"));
    o.magRif = app::SettingInteger(QStringLiteral("MagRif"));
    o.hostUpload = app::Setting(QStringLiteral("HostUpload"));
    // One moment is taken for the whole run, however long it lasts.
    o.quando = QDateTime::currentDateTime();
    o.contatore = [](const QString &tipo) { return Dati->Puntatore(tipo, QStringLiteral("W")); };
    // Called back during the processing, which runs inside this method, so the captured window is
    // still alive.
    o.avanzamento = [this](int fatti, int totale) {
        ProgressBar1->setMaximum(totale);
        ProgressBar1->setValue(fatti);
    };
    outside::EsitoWeb esito;
    try {
        // The cursor belongs to the try block: it is destroyed before a handler opens its message
        // box.
        ui::BusyCursor attesa;
        esito = outside::ElaboraOrdini(*Dati->Database2, *Dati->Database3, o);
    } catch (const outside::OrdiniInLavorazione &e) {
        // The grid is not reloaded in this case. Both handlers return before the button is
        // disabled, so the user can change the marks and try again.
        ProgressBar1->setValue(0);
        ui::MessageDlg(e.Messaggio(), ui::DialogType::Warning, ui::mbOk);
        return;
    } catch (const outside::ElaborazioneFallita &e) {
        qWarning().noquote() << "Ordini web:" << e.Messaggio();
        ProgressBar1->setValue(0);
        ui::MessageDlg(
            QStringLiteral("Errore durante la registrazione degli ordini. Operazione annullata.\n") +
                e.Messaggio(),
            ui::DialogType::Warning, ui::mbOk);
        // The reload shows the marks as they stand in the table after the failed run.
        Carica();
        return;
    }
    // Reloaded before the message, so the resulting marks are already visible behind it.
    Carica();
    ui::MessageDlg(outside::MessaggioFine(esito), ui::DialogType::Information, ui::mbOk);
    // Reached only after a completed run: it prevents a second one from this window and, through
    // the test in Segna, freezes the marks.
    Button2->setEnabled(false);
}

namespace outside {

void RegistraCommercio()
{
    app::FormCommand comando = app::Opens<TFCommerce>();
    // With a blank HostDownload the window simply waits for "&Sfoglia...". Otherwise the file is
    // read at once, and the call lasts until the order window is dismissed. The cast holds because
    // this command opens a TFCommerce.
    comando.afterShow = [](QWidget &form) {
        const QString path = app::Setting(QStringLiteral("HostDownload"));
        if (!path.trimmed().isEmpty()) static_cast<TFCommerce &>(form).LeggiFile(path);
    };
    app::CommandRegistry::Instance().Register(app::Command::ConsultazioneOrdinativi, comando);
}

} // namespace outside
