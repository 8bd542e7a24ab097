/*
 * Lets the user choose a supplier, a document model and a period, searches for the matching
 * transfer documents and works on what it finds. A search fills m_ricerca, which feeds the grid
 * and the totals and is the starting point for opening a document, writing the order file and
 * printing. Entering one of the filter fields clears that result, so a new search has to succeed
 * before the file and print buttons come back. RegistraTransfer() makes the window reachable as an
 * application command.
 */
#include "outside/Transfer.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "outside/FileEsterni.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/Unita.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldEntered.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TabOrder.h"
#include "printing/LookupBox.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"
#include "warehouse/ApriDocumento.h"

#include <QCheckBox>
#include <QDebug>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The mask holds the field to digits at fixed places. Qt leaves blank positions out of text() but
// keeps the separators, so an emptied field reads "//", which ParseDate() turns into an invalid
// date.
QLineEdit *CampoData(QWidget *parent, const QString &testo)
{
    auto *campo = new QLineEdit(parent);
    campo->setInputMask(QStringLiteral("99/99/9999;_"));
    campo->setText(testo);
    return campo;
}

} // namespace

// The order matters at the end: Azzera() writes to the labels, the grid and two of the buttons, so
// it can run only after all of them exist.
TFTransfer::TFTransfer(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Riepilogo Transfer Delivery"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Closing the window also deletes it, so it has to be created with new and no pointer to it
    // may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    m_fornitori = new db::Query(
        Dati->Database2,
        QStringLiteral(
            "select id_cli,cod_cli,nominativo,pathordine,tipoordine from fornitori order by nominativo"),
        this);
    m_modelli = new db::Query(
        Dati->Database2, QStringLiteral("select codice,descrizione from modelli where transfer='S'"), this);
    // Both lists are open before the lookup boxes receive them. m_fornitori is needed later too,
    // when MandanteScelto() looks up the chosen supplier's order settings.
    m_fornitori->Open();
    m_modelli->Open();

    DBLookupComboBox1 = new printing::LookupBox(this);
    DBLookupComboBox1->SetList(m_fornitori, QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO"));
    // Key 0 stands for no supplier chosen, and Button1Click() refuses to search while
    // Cessionario() returns it.
    DBLookupComboBox1->SetKeyValue(0);
    // The period starts from the dates in the preferences. FormatDate() gives dd/MM/yyyy, which
    // fits the input mask place by place.
    const QString inizio = FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Inizio_Ric")).AsDate());
    const QString fine = FormatDate(Dati->Preferiti->FieldByName(QStringLiteral("Fine_Ric")).AsDate());
    MaskEdit1 = CampoData(this, inizio);
    MaskEdit2 = CampoData(this, fine);
    printing::ControllaOrdineInUscita(MaskEdit1, MaskEdit2);
    DBLookupComboBox2 = new printing::LookupBox(this);
    DBLookupComboBox2->SetList(m_modelli, QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE"));
    DBLookupComboBox2->SetKeyValue(QString());
    CheckBox1 =
        new QCheckBox(QStringLiteral("Visualizza i dettagli dei documenti nella stampa del riepilogo"));
    Documenti = new QLabel;
    Vendite = new QLabel;
    Valore = new QLabel;
    // The totals hold room for the largest amount from the start and never ask for more, so that a
    // search does not widen the window under the user's pointer; their captions keep their own room.
    for (QLabel *totale : {Documenti, Vendite, Valore})
        totale->setFixedWidth(totale->fontMetrics().horizontalAdvance(QStringLiteral("999.999.999,99")));
    DBGrid1 = new QTableWidget(0, 4, this);
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Numero"),
                                        QStringLiteral("Ragione Sociale"), QStringLiteral("Art.")});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // With editing off, a double click opens the document through the connection made below
    // instead of starting a cell editor.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    DBGrid1->installEventFilter(this);
    Button1 = new QPushButton(QStringLiteral("&Trova"));
    Button1->setDefault(true);
    Button3 = new QPushButton(QStringLiteral("Crea &File"));
    Button4 = new QPushButton(QStringLiteral("&Stampa"));
    Button2 = new QPushButton(QStringLiteral("&Esci"));
    ui::SetCancelButton(this, Button2);

    auto *filtri = new QFormLayout;
    ui::AddLabelled(filtri, QStringLiteral("Cessionario"), DBLookupComboBox1);
    auto *periodo = new QHBoxLayout;
    periodo->addWidget(MaskEdit1);
    periodo->addWidget(new QLabel(QStringLiteral("alla data")));
    periodo->addWidget(MaskEdit2);
    filtri->addRow(QStringLiteral("Dalla data"), periodo);
    ui::AddLabelled(filtri, QStringLiteral("Documento"), DBLookupComboBox2);
    filtri->addRow(CheckBox1);
    auto *totali = new QGridLayout;
    ui::AddLabelled(totali, 0, 0, QStringLiteral("Nr. Documenti "), Documenti);
    ui::AddLabelled(totali, 1, 0, QStringLiteral("Nr. Vendite"), Vendite);
    ui::AddLabelled(totali, 2, 0, QStringLiteral("Valore"), Valore);
    totali->setRowStretch(3, 1);
    auto *testa = new QHBoxLayout;
    testa->addLayout(filtri, 1);
    testa->addLayout(totali);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(testa);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(ui::ButtonRow({Button1, Button3, Button4, Button2}));

    // These four fields decide what is searched, so entering them must reset the result. CheckBox1
    // is left out because it concerns the printout and can change without a new search.
    for (QWidget *filtro : {static_cast<QWidget *>(DBLookupComboBox1), static_cast<QWidget *>(MaskEdit1),
                            static_cast<QWidget *>(MaskEdit2), static_cast<QWidget *>(DBLookupComboBox2)})
        filtro->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &TFTransfer::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TFTransfer::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFTransfer::Button4Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::close);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { Documento(); });
    Azzera();
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

void TFTransfer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DBLookupComboBox1->setFocus();
}

// Serves two kinds of watched widget: Enter on the grid opens the current document, while entering
// a filter field clears the last result.
bool TFTransfer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Documento();
            // Returning true stops the key here. If it went on to the dialog, Enter would press
            // the default button and start a new search.
            return true;
        }
    } else if (watched != DBGrid1 && ui::FieldEntered(event)) {
        // The result goes when the field is entered, not when it changes, so that the order file
        // cannot combine an old search with a newly chosen supplier. The event still continues to
        // the field.
        Azzera();
    }
    return QDialog::eventFilter(watched, event);
}

// Returns to the state before a search. Result, grid and buttons have to change together, because
// Documento() uses the grid row as an index into m_ricerca.
void TFTransfer::Azzera()
{
    m_ricerca = {};
    m_trovato = false;
    DBGrid1->setRowCount(0);
    Documenti->setText(QStringLiteral("0"));
    Vendite->setText(QStringLiteral("0"));
    Valore->setText(QStringLiteral("0,00"));
    Button3->setEnabled(false);
    Button4->setEnabled(false);
}

// toInt() also gives 0 for a key that is not a number, so such a key counts as no choice.
int TFTransfer::Cessionario() const
{
    return DBLookupComboBox1->KeyValue().toInt();
}

QString TFTransfer::NomeCessionario() const
{
    return DBLookupComboBox1->Text();
}

void TFTransfer::Button1Click()
{
    if (Cessionario() == 0) {
        ui::MessageDlg(QStringLiteral("Non è stato selezionato il Cessionario!"), ui::DialogType::Warning,
                       ui::mbOk);
        DBLookupComboBox1->setFocus();
        return;
    }
    const QString tipo = DBLookupComboBox2->KeyValue().toString();
    if (tipo.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Non è stato selezionato il tipo di documento!"),
                       ui::DialogType::Warning, ui::mbOk);
        DBLookupComboBox2->setFocus();
        return;
    }
    try {
        const QDate inizio = ParseDate(MaskEdit1->text()), fine = ParseDate(MaskEdit2->text());
        // A bad date is thrown so that it shares the handler of a failed search. When both dates
        // are wrong, the message quotes the first one.
        if (!inizio.isValid() || !fine.isValid())
            throw std::runtime_error(QStringLiteral("'%1' non è una data valida")
                                         .arg(inizio.isValid() ? MaskEdit2->text() : MaskEdit1->text())
                                         .toStdString());
        ui::BusyCursor attesa;
        m_ricerca = outside::CercaTransfer(*Dati->Database2, Cessionario(), tipo, inizio, fine);
    } catch (const std::exception &e) {
        // When the search throws, the assignment has not taken place and m_ricerca still holds the
        // earlier result. It is cleared here so that it does not stay on show under the new
        // filters.
        Azzera();
        ui::ShowError(e);
        return;
    }
    // Rows follow the order of m_ricerca.documenti and the grid is not sortable. Sorting it would
    // break the match between row number and list index that Documento() relies on.
    DBGrid1->setRowCount(0);
    for (const outside::DocumentoTrovato &d : m_ricerca.documenti) {
        const int riga = DBGrid1->rowCount();
        DBGrid1->insertRow(riga);
        const QStringList celle{FormatDate(d.dataDoc), QString::number(d.numDoc), d.nominativo,
                                QString::number(d.qnt)};
        for (int c = 0; c < celle.size(); ++c)
            DBGrid1->setItem(riga, c, new QTableWidgetItem(celle.at(c)));
    }
    if (DBGrid1->rowCount() > 0) DBGrid1->setCurrentCell(0, 0);
    Documenti->setText(QString::number(m_ricerca.documenti.size()));
    Vendite->setText(QString::number(m_ricerca.vendite));
    // The mask groups thousands and keeps two decimals: 1234.5 shows as "1.234,50" and zero as
    // "0,00", the same text Azzera() sets.
    Valore->setText(FormatFloat(QStringLiteral("###,###,##0.00"), m_ricerca.valore));
    // Set even when nothing was found, since it records only that the search completed. The
    // buttons also need at least one document.
    m_trovato = true;
    Button3->setEnabled(!m_ricerca.documenti.isEmpty());
    Button4->setEnabled(!m_ricerca.documenti.isEmpty());
}

void TFTransfer::Documento()
{
    const int riga = DBGrid1->currentRow();
    warehouse::DocumentoRegistrato documento;
    // Without a valid row, presente is not set and ApriDocumento() is still called, so it receives
    // a descriptor with no document filled in.
    if (riga >= 0 && riga < m_ricerca.documenti.size()) {
        const outside::DocumentoTrovato &d = m_ricerca.documenti.at(riga);
        documento.presente = true;
        documento.serieprima = d.serieprima;
        documento.protocollo = d.protocollo;
        documento.documento = d.documento;
        documento.dataDoc = d.dataDoc;
        documento.inoltrato = d.inoltrato;
    }
    try {
        warehouse::ApriDocumento(this, *Dati, documento);
    } catch (const std::exception &e) {
        ui::ShowError(e);
    }
}

// Gathers what the order file needs about the supplier. If Locate() finds no row, path and type
// keep their initial values, which is one reason Button3Click() tests both before going on.
outside::Mandante TFTransfer::MandanteScelto() const
{
    outside::Mandante m;
    m.codCli = Cessionario();
    if (m_fornitori->Locate(QStringLiteral("COD_CLI"), m.codCli)) {
        m.idCli = m_fornitori->FieldByName(QStringLiteral("ID_CLI")).AsString();
        // Trimming makes a field that holds only blanks count as empty, so that Button3Click()
        // refuses it.
        m.pathOrdine = m_fornitori->FieldByName(QStringLiteral("PATHORDINE")).AsString().trimmed();
        m.tipoOrdine = m_fornitori->FieldByName(QStringLiteral("TIPOORDINE")).AsString().trimmed();
    }
    m.partitaIva = app::Setting(QStringLiteral("USER_IVA"));
    return m;
}

// Reads the details of each document found, lets TracciatoTransfer() lay out the files and hands
// them over in one call. Writing comes last, so an exception while reading or laying out is thrown
// before WriteFilesTogether() is reached.
void TFTransfer::Button3Click()
{
    // The method is public, so it checks for itself instead of relying on the button being
    // disabled.
    if (!m_trovato || m_ricerca.documenti.isEmpty()) return;
    const outside::Mandante mandante = MandanteScelto();
    if (mandante.tipoOrdine.isEmpty() || mandante.pathOrdine.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Informazioni tipo tracciato incomplete!"), ui::DialogType::Warning,
                       ui::mbOk);
        return;
    }
    // Repainting is off from here on, so each way out, both handlers included, has to turn it on
    // again. A path that missed it would leave the grid frozen.
    DBGrid1->setUpdatesEnabled(false);
    try {
        ui::BusyCursor attesa;
        QList<outside::DocumentoTransfer> documenti;
        for (const outside::DocumentoTrovato &d : m_ricerca.documenti)
            documenti << outside::LeggiDocumentoTransfer(*Dati->Database2, d.serieprima, mandante.codCli);
        QList<io::OutputFile> files = outside::TracciatoTransfer(mandante, documenti);
        for (io::OutputFile &file : files)
            file.path = io::PercorsoLocale(file.path);
        io::WriteFilesTogether(files);
    } catch (const outside::FileEsternoRifiutato &e) {
        DBGrid1->setUpdatesEnabled(true);
        ui::MessageDlg(e.Messaggio(), ui::DialogType::Warning, ui::mbOk);
        return;
    } catch (const std::exception &e) {
        DBGrid1->setUpdatesEnabled(true);
        // A refusal, caught above, carries its own text for the user. Other exceptions show a
        // general message and leave their detail in the log.
        qWarning().noquote() << "Transfer:" << e.what();
        ui::MessageDlg(QStringLiteral("Errore durante la creazione del file."), ui::DialogType::Warning,
                       ui::mbOk);
        return;
    }
    DBGrid1->setUpdatesEnabled(true);
    ui::MessageDlg(QStringLiteral("Il file ") + mandante.pathOrdine +
                       QStringLiteral(" è stato creato con succcesso."),
                   ui::DialogType::Information, ui::mbOk);
}

void TFTransfer::Button4Click()
{
    try {
        // The report receives the window itself and lists what Ricerca() returns, so the result
        // must stay in place while it runs.
        printing::StampaReport(this, 152);
    } catch (const std::exception &e) {
        ui::ShowError(e);
    }
}

namespace outside {

void RegistraTransfer()
{
    app::FormCommand comando = app::Opens<TFTransfer>();
    app::CommandRegistry::Instance().Register(app::Command::RiepilogoTransfer, comando);
}

} // namespace outside
