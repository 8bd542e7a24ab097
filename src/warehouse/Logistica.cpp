/*
 * Turns a typed or scanned pallet code into two queries, Query1 for the document and Query2 for
 * the goods on the pallet, and copies the document into read-only boxes while a grid shows the
 * goods. TrovaClick does the search, Svuota empties the window as soon as the code is edited, and
 * Aggiorna brings the menu entries in line with what is loaded. The enabled state of the Stampa
 * button doubles as the mark that a search succeeded: Aggiorna, StampaClick and
 * DettagliDocumento1Click read it, so it must be set before Aggiorna is called.
 */
#include "warehouse/Logistica.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "printing/RDialog.h"
#include "printing/Stampa.h"
#include "warehouse/ApriDocumento.h"
#include "warehouse/Lotti.h"
#include "warehouse/LottiForm.h"
#include "warehouse/Sscc.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

using db::FieldType;

// Prepares the queries without opening them, since their parameters are known only after a code is
// read. The widgets must exist before the connections and the layout code that use them.
void TFLogistica::BuildUi()
{
    setWindowTitle(QString::fromUtf8("Informazioni Unità Logistiche"));
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);

    // Besides what the boxes show, the select list carries columns such as protocollo, scheda and
    // inoltrato, because DettagliDocumento1Click hands the whole query on to open the document.
    Query1 =
        new db::Query(Dati->Database2,
                      QStringLiteral("select tipodoc,numdoc,datadoc,documento,riferimentofattura,codice,"
                                     "destinazionemerce,destinazioneindirizzo,destinazionecitta,soggetto,"
                                     "protocollo,scheda,serieprima,inoltrato\n"
                                     "from fatture\n"
                                     "where serieprima=:Punt"),
                      this);
    for (const char *campo : {"Nominativo", "Indirizzo", "Citta"})
        Query1->AddCalcField(QLatin1String(campo), FieldType::String, 40);
    // The holder lives in one of two tables, and SOGGETTO tells which: exactly "Clienti" reads
    // CLIENTI, whatever else reads FORNITORI. A table name cannot be bound as a parameter, so it
    // goes in through arg, from these two literals; the code itself is bound.
    Query1->OnCalcFields = [](db::Dataset &d) {
        const QString tabella =
            d.FieldByName(QStringLiteral("SOGGETTO")).AsString() == QLatin1String("Clienti")
                ? QStringLiteral("CLIENTI")
                : QStringLiteral("FORNITORI");
        QSqlQuery q = Dati->Database2->Run(
            QStringLiteral("SELECT NOMINATIVO, INDIRIZZO, CITTA FROM %1 WHERE COD_CLI = ?").arg(tabella),
            {d.FieldByName(QStringLiteral("CODICE")).AsInteger()});
        const bool trovato = db::Avanti(q);
        int i = 0;
        // The field names stand in the same order as the columns of the SELECT, so i runs 0, 1, 2
        // along with them. Change one list and the other must follow. With no holder found, the
        // three fields become null.
        for (const char *campo : {"Nominativo", "Indirizzo", "Citta"})
            d.FieldByName(QLatin1String(campo)).SetValue(trovato ? q.value(i++) : QVariant());
    };
    // The quantity adds two products, charged and free goods being counted apart: collin 3,
    // quantita 10, collio 1 and omaggio 2 give 3*10 + 1*2 = 32. The joins are inner ones, so a
    // detail without its stock row or its article does not appear. The alias replaces d.quantita
    // under the name QUANTITA that the grid uses.
    Query2 = new db::Query(
        Dati->Database2,
        QStringLiteral("select d.dettaglio,(d.collin*d.quantita+d.collio*d.omaggio) as quantita,"
                       "m.rigolibero,a.id_art,a.cod_art\n"
                       "from dettagli d,magazzino m,articoli a\n"
                       "where d.serieprima=:serieprima and d.sscc=:sscc and "
                       "m.seriemag=d.seriemag and m.codicearticolo=a.cod_art"),
        this);
    Query2->AddField(QStringLiteral("QUANTITA")).SetDisplayFormat(QStringLiteral("#####0.00"));
    // Both fields are text, the expiry too, so that they can hold the "n/d" that Cerca returns for
    // an unknown batch. Ten characters are just enough for dd/MM/yyyy.
    Query2->AddCalcField(QStringLiteral("ZONA"), FieldType::String, 40);
    Query2->AddCalcField(QStringLiteral("SCADENZA"), FieldType::String, 10);
    // One lookup fills both fields. It needs COD_ART as well as the batch number, because two
    // articles may use the same number.
    Query2->OnCalcFields = [](db::Dataset &d) {
        const warehouse::lotti::ZonaScadenza lotto =
            warehouse::lotti::Cerca(*Dati->Database2, d.FieldByName(QStringLiteral("DETTAGLIO")).AsString(),
                                    d.FieldByName(QStringLiteral("COD_ART")).AsInteger());
        d.FieldByName(QStringLiteral("ZONA")).SetValue(lotto.zona);
        d.FieldByName(QStringLiteral("SCADENZA")).SetValue(lotto.scadenza);
    };

    Edit1 = new QLineEdit(this);
    // An SSCC has 18 digits, so a longer entry cannot be typed.
    Edit1->setMaxLength(18);
    Trova = new QPushButton(QStringLiteral("&Trova"), this);
    Trova->setDefault(true);
    // Read-only stops typing but not setText or clear, which is how TrovaClick and Svuota change
    // these boxes.
    auto sola = [this] {
        auto *e = new QLineEdit(this);
        e->setReadOnly(true);
        return e;
    };
    NrId = sola();
    TipoDocumento = sola();
    Numero = sola();
    Data = sola();
    Nominativo = sola();
    Indirizzo = sola();
    Citta = sola();
    DestinazioneMerce = sola();
    DestinazioneIndirizzo = sola();
    DestinazioneCitta = sola();
    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->SetDataset(Query2);
    Stampa = new QPushButton(QStringLiteral("&Stampa"), this);
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    Stampa->setAutoDefault(false);
    Esci->setAutoDefault(false);
    // Nothing has been searched yet. A successful TrovaClick turns the button on and Svuota turns
    // it off again.
    Stampa->setEnabled(false);

    auto *menuBar = new QMenuBar(this);
    QMenu *menu = menuBar->addMenu(QStringLiteral("&Funzioni"));
    Stampa1 = menu->addAction(QStringLiteral("Stampa"));
    Stampa1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    DettagliDocumento1 = menu->addAction(QStringLiteral("Dettagli Documento"));
    DettagliDocumento1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    DettagliLotto1 = menu->addAction(QStringLiteral("Dettagli Lotto"));
    DettagliLotto1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    for (QAction *a : {Stampa1, DettagliDocumento1, DettagliLotto1}) {
        // The shortcuts work wherever the focus is in this window. A disabled action ignores its
        // shortcut too, so the keys do nothing until Aggiorna enables the entry.
        a->setShortcutContext(Qt::WindowShortcut);
        a->setEnabled(false);
    }

    connect(Trova, &QPushButton::clicked, this, &TFLogistica::TrovaClick);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFLogistica::TrovaClick);
    // textEdited fires on the user's typing and not on setText. Emptying at the first keystroke
    // keeps the details of one pallet from standing beside the code of another.
    connect(Edit1, &QLineEdit::textEdited, this, &TFLogistica::Svuota);
    connect(Stampa, &QPushButton::clicked, this, &TFLogistica::StampaClick);
    connect(Stampa1, &QAction::triggered, this, &TFLogistica::StampaClick);
    connect(Esci, &QPushButton::clicked, this, &QWidget::close);
    connect(DettagliDocumento1, &QAction::triggered, this, &TFLogistica::DettagliDocumento1Click);
    connect(DettagliLotto1, &QAction::triggered, this, &TFLogistica::DettagliLotto1Click);
    // The batch entry depends on the current row of the contents, so it is worked out again both
    // when the row changes and when the data is reset.
    connect(Query2, &db::Dataset::CurrentChanged, this, [this] { Aggiorna(); });
    connect(Query2, &db::Dataset::DataReset, this, [this] { Aggiorna(); });

    auto *codice = new QGridLayout;
    ui::AddLabelled(codice, 0, 0, QStringLiteral("Codice Ean"), Edit1);
    codice->addWidget(Trova, 0, 2);
    ui::AddLabelled(codice, 0, 3, QStringLiteral("Nr. Id."), NrId);
    auto *documento = new QGridLayout;
    ui::AddLabelled(documento, 0, 0, QStringLiteral("Tipo Documento"), TipoDocumento);
    ui::AddLabelled(documento, 0, 2, QStringLiteral("Numero"), Numero);
    ui::AddLabelled(documento, 0, 4, QStringLiteral("Data"), Data);
    auto *intestatario = new QVBoxLayout;
    for (QLineEdit *e : {Nominativo, Indirizzo, Citta})
        intestatario->addWidget(e);
    auto *destinazione = new QVBoxLayout;
    for (QLineEdit *e : {DestinazioneMerce, DestinazioneIndirizzo, DestinazioneCitta})
        destinazione->addWidget(e);
    auto *soggetti = new QHBoxLayout;
    soggetti->addWidget(ui::Group(QStringLiteral("Intestatario Documento"), intestatario, this));
    soggetti->addWidget(ui::Group(QStringLiteral("Destinazione Merce"), destinazione, this));
    auto *contenuto = new QVBoxLayout;
    contenuto->addWidget(DBGrid1);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(codice);
    layout->addLayout(documento);
    layout->addLayout(soggetti);
    // The stretch of 1 gives the contents grid the spare height when the window grows.
    layout->addWidget(ui::Group(QString::fromUtf8("Contenuto dell'unità logistica"), contenuto, this), 1);
    layout->addLayout(ui::ButtonRow({Stampa, Esci}));
    resize(760, 520);
}

TFLogistica::TFLogistica(QWidget *owner) : QWidget(owner)
{
    BuildUi();
    Edit1->setFocus();
}

TFLogistica::~TFLogistica() = default;

// Stampa goes off before the queries close, because a signal from Query2 may run Aggiorna, which
// copies that state to the menu. The call at the end covers the case where closing signals
// nothing. Edit1 is left alone, as the user is typing in it.
void TFLogistica::Svuota()
{
    Stampa->setEnabled(false);
    Query1->Close();
    Query2->Close();
    for (QLineEdit *e : {NrId, TipoDocumento, Numero, Data, Nominativo, Indirizzo, Citta, DestinazioneMerce,
                         DestinazioneIndirizzo, DestinazioneCitta})
        e->clear();
    Aggiorna();
}

void TFLogistica::Aggiorna()
{
    Stampa1->setEnabled(Stampa->isEnabled());
    DettagliDocumento1->setEnabled(Stampa->isEnabled());
    // The tests are in this order so that the field is read only on an open query with a current
    // row. A row without a batch number leaves the entry off.
    DettagliLotto1->setEnabled(Query2->Active() && !Query2->IsEmpty() &&
                               !Query2->FieldByName(QStringLiteral("DETTAGLIO")).AsString().isEmpty());
}

void TFLogistica::TrovaClick()
{
    ui::Guarded([&] {
        const warehouse::sscc::Lettura l =
            warehouse::sscc::Leggi(Edit1->text(), app::Setting(QStringLiteral("INDICOD")));
        // Throwing here skips the rest of the block, so a code that cannot be read leaves the
        // boxes and both queries untouched.
        if (!l.Valida()) throw db::Error(l.errore);
        NrId->setText(l.nrId);
        m_pallet = l.pallet;
        // The query is closed before its parameter changes, so that Open runs it again with the
        // new value. Query2 gets the same treatment below.
        Query1->Close();
        Query1->ParamByName(QStringLiteral("Punt")).SetValue(l.serieprima);
        Query1->Open();
        Query2->Close();
        Query2->ParamByName(QStringLiteral("serieprima")).SetValue(l.serieprima);
        Query2->ParamByName(QStringLiteral("sscc")).SetValue(l.pallet);
        Query2->Open();
        // COD_ART has no column here although Query2 selects it: the batch lookup and
        // DettagliLotto1Click need it.
        DBGrid1->SetColumns({{QStringLiteral("ID_ART"), QStringLiteral("Codice Articolo")},
                             {QStringLiteral("RIGOLIBERO"), QStringLiteral("Descrizione Prodotto")},
                             {QStringLiteral("QUANTITA"), QString::fromUtf8("Quantità")},
                             {QStringLiteral("DETTAGLIO"), QStringLiteral("Lotto")},
                             {QStringLiteral("SCADENZA"), QStringLiteral("Scadenza")},
                             {QStringLiteral("ZONA"), QStringLiteral("Zona Produzione")}});
        // The pallet code can be well formed and yet match no document. The boxes are then emptied
        // rather than left with the values of the previous search.
        const bool documento = !Query1->IsEmpty();
        auto testo = [this, documento](const char *campo) {
            return documento ? Query1->FieldByName(QLatin1String(campo)).AsString() : QString();
        };
        TipoDocumento->setText(testo("TIPODOC"));
        Numero->setText(testo("NUMDOC"));
        Data->setText(documento ? Query1->FieldByName(QStringLiteral("DATADOC"))
                                      .AsDate()
                                      .toString(QStringLiteral("dd/MM/yyyy"))
                                : QString());
        Nominativo->setText(testo("Nominativo"));
        Indirizzo->setText(testo("Indirizzo"));
        Citta->setText(testo("Citta"));
        DestinazioneMerce->setText(testo("DESTINAZIONEMERCE"));
        DestinazioneIndirizzo->setText(testo("DESTINAZIONEINDIRIZZO"));
        DestinazioneCitta->setText(testo("DESTINAZIONECITTA"));
        Stampa->setEnabled(true);
        // Enabling the button does not itself update the menu, and the signals from opening Query2
        // came while Stampa might still be off, so the menu is refreshed here.
        Aggiorna();
        DBGrid1->setFocus();
    });
}

void TFLogistica::StampaClick()
{
    if (!Stampa->isEnabled() || !Query1->Active()) return;
    // Without a document the report gets 0 as its serial number, since there is no row to read.
    const int serieprima =
        Query1->IsEmpty() ? 0 : Query1->FieldByName(QStringLiteral("SERIEPRIMA")).AsInteger();
    const QString nominativo = Nominativo->text();
    // The lambda holds the two local values by reference, so it must run before this method
    // returns.
    printing::StampaReport(this, 76, [&](TQRDialog &dialogo) {
        dialogo.SeriePrimaDocumento = serieprima;
        dialogo.IntestatarioDocumento = nominativo;
    });
}

void TFLogistica::DettagliDocumento1Click()
{
    if (!Stampa->isEnabled()) return;
    ui::Guarded([&] {
        TDati::RefreshQuery(Dati->Modelli);
        // The document is identified from the row of Query1, not from the texts in the boxes.
        warehouse::ApriDocumento(this, *Dati, warehouse::DocumentoDellaRiga(*Query1));
    });
}

void TFLogistica::DettagliLotto1Click()
{
    if (!DettagliLotto1->isEnabled()) return;
    ui::Guarded([&] {
        // Batch number and article go together, since a batch is looked up in LOTTI by both.
        warehouse::ApriLotto(this, Query2->FieldByName(QStringLiteral("COD_ART")).AsInteger(),
                             Query2->FieldByName(QStringLiteral("DETTAGLIO")).AsString());
    });
}
