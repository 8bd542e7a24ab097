/*
 * Lets the user browse and edit the rows of the MODELLI table in a dialog of four tabbed pages and
 * a list. One db::Table feeds every bound control, and a RecordEditor drives it: the constructor
 * opens the shared lookup datasets, sets the table's hooks, builds the widgets and only then hands
 * the editor its callbacks. The buttons pass their work to the editor, which calls back to check
 * the record and to swap the pages for the list. Whether the list is showing is read from the
 * stacked widget, so no separate flag has to agree with it.
 */
#include "documents/Modelli.h"

#include "app/Dati.h"
#include "app/NumeroListino.h"
#include "app/Session.h"
#include "documents/RegoleModelli.h"
#include "masterdata/RecordEditor.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBCodeField.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TabOrder.h"

#include <QCloseEvent>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

// The dialog built last. The constructor sets it as one of its final steps, and the destructor
// clears it only when it still points to the dialog being destroyed, so closing an older dialog
// does not lose a newer one.
TFModelli *FModelli = nullptr;

namespace {

// One check box: the column it is bound to and its label. The column is read as Latin-1 and the
// caption as UTF-8, because captions such as "Quantità movimentata solo per totale" hold accented
// letters. Both are bare pointers, so they must outlive the entry; string literals do.
struct Switch {
    const char *column;
    const char *caption;
};

// Check boxes of "S"/"N" columns, two to a row.
QGroupBox *Switches(const QString &title, db::Table *table, std::initializer_list<Switch> switches,
                    QWidget *parent, int columns = 2)
{
    auto *grid = new QGridLayout;
    int i = 0;
    // The boxes fill the grid row by row in the order given: with 3 columns the eighth switch (i =
    // 7) goes to row 2, column 1. Inserting an entry shifts every box after it, but no column
    // binding depends on the position.
    for (const Switch &s : switches) {
        auto *box = new ui::DBCheckBox(QString::fromUtf8(s.caption), parent);
        box->SetField(table, QLatin1String(s.column));
        grid->addWidget(box, i / columns, i % columns);
        ++i;
    }
    return ui::Group(title, grid, parent);
}

// A width of 0 leaves the edit free to stretch with its grid column. A positive width is a
// maximum, not a fixed size, so the layout may still make the edit narrower.
ui::DBEdit *Edit(db::Table *table, const char *column, QWidget *parent, int width = 0)
{
    auto *edit = new ui::DBEdit(table, QLatin1String(column), parent);
    if (width > 0) edit->setMaximumWidth(width);
    return edit;
}

ui::DBComboBox *Combo(db::Table *table, const char *column, const QStringList &items, QWidget *parent)
{
    auto *combo = new ui::DBComboBox(parent);
    combo->SetItems(items);
    combo->SetField(table, QLatin1String(column));
    return combo;
}

} // namespace

// Needs Modelli and m_editor to exist already, since the navigator comes from the editor and the
// controls bind to the table. The constructor in turn uses DBEdit1, CheckRiservato, Panel2 and the
// two PUNTATORE and SERIE combos after this returns, so it must run before the editor is given
// them.
void TFModelli::BuildUi()
{
    setWindowTitle(QStringLiteral("Modelli Documenti"));
    // Closing the dialog destroys it, so it has to be created with new, and a pointer kept
    // elsewhere dangles afterwards. FModelli is covered by the destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setSizeGripEnabled(true);

    DBNavigator1 = m_editor->Navigator();
    Button4 = new QPushButton(QStringLiteral("&Esci"), this);
    Button4->setAutoDefault(false);
    auto *top = new QHBoxLayout;
    top->addWidget(DBNavigator1);
    top->addStretch();
    top->addWidget(Button4);

    // The order of the tabs matters: showEvent and Button1Click go back to the general data page
    // by its index, 0, and Button1Click then focuses DBEdit1, which is on that page.
    PageControl1 = new QTabWidget(this);
    PageControl1->addTab(PaginaDatiGenerali(), QStringLiteral("Dati Generali"));
    PageControl1->addTab(PaginaImpostazioni(), QStringLiteral("Impostazioni"));
    PageControl1->addTab(PaginaAvanzate(), QStringLiteral("Avanzate"));
    PageControl1->addTab(PaginaContabilita(), QStringLiteral("Contabilità"));

    Panel2 = new QWidget(this);
    auto *list = new QVBoxLayout(Panel2);
    list->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new ui::DBGrid(Panel2);
    DBGrid1->SetDataset(Modelli);
    DBGrid1->SetColumns({{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                         {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")},
                         {QStringLiteral("MODULO"), QStringLiteral("Modulo Stampa")}});
    list->addWidget(DBGrid1);
    m_editor->AttachGrid(DBGrid1);
    // A row can be chosen only while the list is showing, so Button3Click takes its Ritorna branch
    // here: choosing a row does the same as pressing the button to hide the list.
    connect(DBGrid1, &ui::DBGrid::Chosen, this, &TFModelli::Button3Click);

    // Shows either the tabbed pages or the list. Its current widget is the only record of which
    // one is up: ListVisible and Button3Click both compare it with Panel2.
    m_panels = new QStackedWidget(this);
    m_panels->addWidget(PageControl1);
    m_panels->addWidget(Panel2);

    Button3 = new QPushButton(QStringLiteral("A&vanzate..."), this);
    Button1 = new QPushButton(QStringLiteral("&Conferma"), this);
    Button2 = new QPushButton(QStringLiteral("&Annulla"), this);
    // No default button: Enter takes a typed value (a sub-account, a VAT code) without confirming
    // a model still being filled in.
    for (QPushButton *button : {Button3, Button1, Button2})
        button->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TFModelli::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFModelli::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFModelli::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFModelli::Button4Click);
    ui::SetCancelButton(this, Button4);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Button3);
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_panels, 1);
    layout->addLayout(bottom);
}

QWidget *TFModelli::PaginaDatiGenerali()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setColumnStretch(1, 1);
    DBEdit1 = Edit(Modelli, "CODICE", page, 80);
    auto *descrizione = Edit(Modelli, "DESCRIZIONE", page);
    auto *tipo = Edit(Modelli, "TIPO", page, 220);
    // The kinds are suggestions only: the completer does not stop other text from being typed into
    // TIPO. The unfiltered popup shows the whole list whatever has been typed, so the user can see
    // every kind. It belongs to the edit and is deleted with it.
    auto *kinds =
        new QCompleter(QStringList{QStringLiteral("AutoFattura"), QStringLiteral("Buono di Consegna"),
                                   QStringLiteral("Commessa"), QStringLiteral("Documento Trasporto"),
                                   QStringLiteral("Fattura"), QStringLiteral("Fattura Promozionale"),
                                   QStringLiteral("Impegnativo"), QStringLiteral("Nota di Addebito"),
                                   QStringLiteral("Nota di Credito"), QStringLiteral("Ordine"),
                                   QStringLiteral("Premio Fine Anno"), QStringLiteral("Preventivo"),
                                   QStringLiteral("Reso"), QStringLiteral("Scontrino")},
                       tipo);
    kinds->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    tipo->setCompleter(kinds);
    auto *causale = new ui::DBLookupCombo(page);
    causale->SetField(Modelli, QStringLiteral("CAUSALE"));
    causale->SetList(Dati->CodMag, QStringLiteral("ID_MAG"), QStringLiteral("DES_MAG"));
    ComboPuntatore = new ui::DBLookupCombo(page);
    ComboPuntatore->SetField(Modelli, QStringLiteral("PUNTATORE"));
    // TIPO is given twice because a counter has no separate description here: the same column is
    // both the value stored in PUNTATORE and the text listed. The CAUSALE lookup above uses two
    // columns, ID_MAG and DES_MAG.
    ComboPuntatore->SetList(Dati->Progressivi, QStringLiteral("TIPO"), QStringLiteral("TIPO"));
    ComboSerie = Combo(Modelli, "SERIE",
                       {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                        QStringLiteral("E"), QStringLiteral("Z")},
                       page);
    CheckRiservato = new ui::DBCheckBox(QStringLiteral("Riservato"), page);
    CheckRiservato->SetField(Modelli, QStringLiteral("RISERVATO"));
    auto *numerazione = new ui::DBCheckBox(QStringLiteral("Attribuisci numero e serie documento"), page);
    numerazione->SetField(Modelli, QStringLiteral("NUMERAZIONE"));
    auto *mezzo =
        Combo(Modelli, "TRASPORTOMEZZO",
              {QStringLiteral("Destinatario"), QStringLiteral("Mittente"), QStringLiteral("Vettore")}, page);

    // Each line below takes the next free row, so moving a line moves its field on the page, and
    // no row number has to be corrected.
    int row = 0;
    ui::AddLabelled(grid, row++, 0, QStringLiteral("Codice"), DBEdit1);
    ui::AddLabelled(grid, row++, 0, QStringLiteral("Descrizione documento"), descrizione);
    ui::AddLabelled(grid, row++, 0, QStringLiteral("Tipo documento"), tipo);
    ui::AddLabelled(grid, row++, 0, QStringLiteral("Causale di magazzino"), causale);
    ui::AddLabelled(grid, row++, 0, QStringLiteral("Puntatore"), ComboPuntatore);
    ui::AddLabelled(grid, row++, 0, QStringLiteral("Serie"), ComboSerie);
    grid->addWidget(numerazione, row++, 1);
    ui::AddLabelled(grid, row++, 0, QStringLiteral("Listino"), Edit(Modelli, "LISTINO", page, 60));
    ui::AddLabelled(grid, row++, 0, QStringLiteral("Trasporto a mezzo"), mezzo);
    ui::AddLabelled(grid, row++, 0, QStringLiteral("Causale del trasporto"),
                    Edit(Modelli, "CAUSALETRASPORTO", page));
    ui::AddLabelled(grid, row++, 0, QStringLiteral("Aspetto esteriore dei beni"),
                    Edit(Modelli, "ASPETTOESTERIORE", page));
    grid->addWidget(CheckRiservato, row++, 1);
    // After twelve rows (0 to 11) the counter stands at 12, an empty row. Giving it all the
    // stretch keeps the fields together at the top when the dialog grows.
    grid->setRowStretch(row, 1);
    return page;
}

QWidget *TFModelli::PaginaImpostazioni()
{
    auto *page = new QWidget;
    // The two groups of switches span both columns in rows 0 and 1. Row 2 holds the print group on
    // the left and the expenses on the right, and the empty row 3 takes the spare height.
    auto *layout = new QGridLayout(page);
    layout->addWidget(Switches(QStringLiteral(" Moduli "), Modelli,
                               {{"INTESTAZIONE", "Intestazione documento"},
                                {"CODA", "Modalità trasporto e consegna"},
                                {"TOTALI", "Totali documento"},
                                {"SCADENZE", "Scadenze documento"},
                                {"RICHIAMADOCUMENTI", "Richiama documenti da contabilizzare"},
                                {"RICHIAMAORDINI", "Richiama ordini/impegnativi"},
                                {"PRESTAZIONE", "Prestazione"},
                                {"FINESTRADOPPIA", "Finestra doppia grandezza"},
                                {"IMPOSTADISTINTA", "Imposta la distinta articoli come pagina predefinita"},
                                {"COMPENSACREDITI", "Compensa crediti esistenti durante emissione documento"},
                                {"AVVISOECCEDENZA", "Attiva messaggio di avviso eccedenza fido accordato"},
                                {"EMULAZIONETASTIERA", "Utilizzo lettore ottico in compilazione distinta"},
                                {"CONTROLLOIVA", "Controlla presenza partita iva o codice fiscale"},
                                {"MODELLOESENTE", "Documento esente"}},
                               page),
                      0, 0, 1, 2);
    layout->addWidget(Switches(QStringLiteral("Registrazioni "), Modelli,
                               {{"REGISTRAMAGAZZINO", "Movimenti magazzino"},
                                {"REGISTRACONTABILI", "Movimenti contabili"},
                                {"REGISTRADIFFERITA", "Contabilizzazione documento differita"},
                                {"CALCOLAPROVVIGIONI", "Calcola provvigione agenti"},
                                {"UTILIZZAREPARTI", "Utilizza impostazioni reparti"},
                                {"STOPCONFERMA", "Attiva messaggio di conferma dopo la registrazione"},
                                {"AVVIANUOVO", "Apri un documento vuoto dopo la registrazione"},
                                {"STAMPADOC", "Dopo ogni registrazione documento"},
                                {"STAMPASCONTRINO", "Scontrino"},
                                {"GESTIONECASSA", "Attiva gestione cassa con la stampa dello scontrino"}},
                               page),
                      1, 0, 1, 2);

    auto *stampa = new QGridLayout;
    stampa->setColumnStretch(1, 1);
    EditLogo = Edit(Modelli, "LOGO", page);
    Button5 = new QPushButton(QStringLiteral("&Sfoglia..."), page);
    Button5->setAutoDefault(false);
    connect(Button5, &QPushButton::clicked, this, &TFModelli::Button5Click);
    auto *logo = new QHBoxLayout;
    logo->addWidget(EditLogo, 1);
    logo->addWidget(Button5);
    // The logo path and its browse button have to share the field cell of one labelled row, so
    // their layout is wrapped in a plain widget. The zero margins keep the path edit in line with
    // the fields above it.
    auto *logoBox = new QWidget(page);
    logo->setContentsMargins(0, 0, 0, 0);
    logoBox->setLayout(logo);
    ui::AddLabelled(
        stampa, 0, 0, QStringLiteral("Modulo di stampa"),
        Combo(Modelli, "MODULO",
              {QStringLiteral("Standard"), QStringLiteral("Modello1"), QStringLiteral("Modello2"),
               QStringLiteral("Modello3"), QStringLiteral("Modello4"), QStringLiteral("Prestazione"),
               QStringLiteral("Ordine"), QStringLiteral("Ricevuta"), QStringLiteral("RCH KP3002")},
              page));
    ui::AddLabelled(stampa, 1, 0, QStringLiteral("Codice Articolo in stampa"),
                    Combo(Modelli, "STAMPACODICE",
                          {QStringLiteral("Codice Interno"), QStringLiteral("Codice Prodotto"),
                           QStringLiteral("Codice Gruppo"), QStringLiteral("Codice EAN")},
                          page));
    ui::AddLabelled(stampa, 2, 0, QStringLiteral("Copie"), Edit(Modelli, "COPIE", page, 60));
    ui::AddLabelled(stampa, 3, 0, QStringLiteral("Logo"), logoBox);
    // Rows 0 to 3 hold the labelled fields, so the five check boxes take rows 4 to 8. Another
    // labelled field above means raising this start value as well, or the two would share a row.
    int row = 4;
    for (const Switch &s :
         {Switch{"STAMPACONTEGGI", "Conteggi documento"}, Switch{"STAMPAPREZZI", "Prezzi articoli"},
          Switch{"STAMPACEDOLA", "Cedola provvigioni"},
          Switch{"STAMPARIEPILOGO", "Riepilogo documenti contabilizzati"},
          Switch{"TESTAMODELLO", "Stampa intestazione azienda"}}) {
        auto *box = new ui::DBCheckBox(QString::fromUtf8(s.caption), page);
        box->SetField(Modelli, QLatin1String(s.column));
        stampa->addWidget(box, row++, 1);
    }
    layout->addWidget(ui::Group(QStringLiteral(" Stampa "), stampa, page), 2, 0);

    auto *spese = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        // The suffix picks the columns of one expense: for i = 0 the row binds ABILITASPESE1,
        // SPESE1 and FISSO1. The names are built in temporaries that last only until the end of
        // their statement, so nothing may keep the bare pointer beyond it.
        const QByteArray n = QByteArray::number(i + 1);
        auto *abilita =
            new ui::DBCheckBox(QStringLiteral("Abilita %1^ voce spese su documento").arg(i + 1), page);
        abilita->SetField(Modelli, QLatin1String(QByteArray("ABILITASPESE" + n)));
        spese->addWidget(abilita, i, 0);
        ui::AddLabelled(spese, i, 1, QStringLiteral("Descrizione"),
                        Edit(Modelli, QByteArray("SPESE" + n).constData(), page, 140));
        ui::AddLabelled(spese, i, 3, QStringLiteral("Predefinito"),
                        Edit(Modelli, QByteArray("FISSO" + n).constData(), page, 90));
    }
    // The transfer item has its own enabling switch and description in row 3, under the three
    // expenses, but no default amount, so that part of the row stays empty.
    auto *bonifico = new ui::DBCheckBox(QStringLiteral("Abilita voce bonifico su documento"), page);
    bonifico->SetField(Modelli, QStringLiteral("ABILITABONIFICO1"));
    spese->addWidget(bonifico, 3, 0);
    ui::AddLabelled(spese, 3, 1, QStringLiteral("Descrizione"), Edit(Modelli, "BONIFICO1", page, 140));
    layout->addWidget(ui::Group(QStringLiteral(" Spese e abbuoni "), spese, page), 2, 1);
    layout->setRowStretch(3, 1);
    return page;
}

QWidget *TFModelli::PaginaAvanzate()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    auto *visualizza = Switches(QStringLiteral(" Visualizza "), Modelli,
                                {{"COLONNACOLLI", "Omaggio"},
                                 {"COLONNASCONTO1", "Sconto % 1"},
                                 {"COLONNASCONTO2", "Sconto % 2"},
                                 {"COLONNASCONTO3", "Sconto % 3"},
                                 {"COLONNASCONTO4", "Sconto % 4"},
                                 {"COLONNASCONTOVALORE", "Sconto valore"},
                                 {"COLONNAPROVPERC", "Provvigione %"},
                                 {"COLONNAPROVVALORE", "Provvigione valore"},
                                 {"COLONNACAUSALE", "Causale movimento"},
                                 {"COLONNAREPARTO", "Reparto articolo"},
                                 {"IMPOSTAMAGAZZINO", "Magazzino movimentato"},
                                 {"NUOVICODICI", "Colonna nuovi codici"},
                                 {"COLONNACAUZIONE", "Valore Cauzione"},
                                 {"COLONNAINCASSICAUZIONE", "Incassi Cauzione"},
                                 {"PROSPETTOCAUZIONI", "Prospetti cauzioni"},
                                 {"IMBALLO", "Imballo prodotto"},
                                 {"FINITO", "Prezzo finito"},
                                 {"SPESE", "Spese accessorie"},
                                 {"RAEE", "Eco Contributo RAEE"},
                                 {"ARROTONDA", "Arrotonda importi calcolati"},
                                 {"IVACOMPRESA", "Prezzi Iva compresa"},
                                 {"TOTALIQUANTITA", "Quantità movimentata solo per totale"},
                                 {"ABILITAAVVISI", "Utilizza prezzo anagrafica per calcolo costo articolo"},
                                 {"ABILITAPANNELLO", "Visualizza pannello informazioni giacenza magazzino"},
                                 {"ABILITAPANNELLO2", "Visualizza pannello informazioni prezzi (nr.mov.)"}},
                                page, 3);
    // The extra fields go into the same grid as the switches. The cast is unchecked and holds only
    // while ui::Group installs the grid it is given as the box's own layout; if Group wrapped it
    // in another layout, this line would have to change too.
    auto *grid = static_cast<QGridLayout *>(visualizza->layout());
    // The first row below the switches: 25 of them in 3 columns fill rows 0 to 8, so next is 9.
    // Taking it from the grid lets switches be added above without touching the rows below. It is
    // read once, before the fields are added, because each of them makes the count grow.
    const int next = grid->rowCount();
    ui::AddLabelled(grid, next, 0, QStringLiteral("Codice Articolo visualizzato"),
                    Combo(Modelli, "COLONNACODICE",
                          {QStringLiteral("Codice Interno"), QStringLiteral("Codice Prodotto")}, page));
    ui::AddLabelled(grid, next + 1, 0,
                    QStringLiteral("Numero cifre decimali prezzo unitario in distinta articoli"),
                    Edit(Modelli, "CIFREDECIMALI", page, 50));
    ui::AddLabelled(grid, next + 2, 0, QStringLiteral("Righe pannello prezzi (nr.mov.)"),
                    Edit(Modelli, "MAXMOV", page, 50));
    layout->addWidget(visualizza, 0, 0, 1, 2);

    auto *aggiuntive = Switches(QStringLiteral(" Colonne aggiuntive (solo per stampa orizzontale) "), Modelli,
                                {{"PREZZINETTI", "Prezzi netti"},
                                 {"STAMPATRASPORTO", "Destinazione diversa"},
                                 {"TRANSFER", "Visualizza informazioni cessionario transfer order"},
                                 {"OMETTITRASPORTO", "Non stampare i dati facoltativi relativi al trasporto"},
                                 {"SOSPESI", "Saldo sospesi alla data documento ( Clienti )"},
                                 {"RECAPITO", "Recapito telefonico intestatario documento"},
                                 {"STAMPA_CEE", "Stampa identificativo CEE"},
                                 {"STAMPA_DEP", "Stampa ubicazione deposito"},
                                 {"STAMPA_RIC", "Stampa ricevuta incasso documento (solo verticale)"},
                                 {"NOTESCONTRINO", "Annotazioni obbligatorie nella stampa documento"},
                                 {"CMR", "Allegato Mod. CMR (Estero)"},
                                 {"ALLEGATI", "Allegato dettaglio movimenti"},
                                 {"STAMPAMESS", "Messaggio di comunicazione"}},
                                page);
    // Same unchecked cast as for the first group. Here 13 switches in two columns fill rows 0 to
    // 6, so the message edit lands in row 7.
    auto *agg = static_cast<QGridLayout *>(aggiuntive->layout());
    ui::AddLabelled(agg, agg->rowCount(), 0, QStringLiteral("Messaggio di Comunicazione"),
                    Edit(Modelli, "MESSAGGIO", page));
    layout->addWidget(aggiuntive, 1, 0);

    auto *pagina = new QGridLayout;
    ui::AddLabelled(
        pagina, 0, 0, QStringLiteral("Orientamento"),
        Combo(Modelli, "ORIENTAMENTO", {QStringLiteral("Verticale"), QStringLiteral("Orizzontale")}, page));
    ui::AddLabelled(pagina, 1, 0, QStringLiteral("Margine superiore"),
                    Edit(Modelli, "MARGINEALTO", page, 60));
    ui::AddLabelled(pagina, 2, 0, QStringLiteral("Margine inferiore"),
                    Edit(Modelli, "MARGINEBASSO", page, 60));
    ui::AddLabelled(pagina, 3, 0, QStringLiteral("Righe per pagina"), Edit(Modelli, "RIGHE", page, 60));
    pagina->setRowStretch(4, 1);
    layout->addWidget(ui::Group(QStringLiteral(" Impostazioni pagina "), pagina, page), 1, 1);
    layout->setRowStretch(2, 1);

    // This page is the tallest, so it is returned inside a scroll area, and the scroll area is
    // what becomes the tab. It takes ownership of the page. Being resizable, it lets the page
    // follow the width of the dialog and scrolls only when the page's minimum size does not fit.
    auto *scroll = new QScrollArea;
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

QWidget *TFModelli::PaginaContabilita()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // Delete in any of them puts the model in edit and gives the column up as 0. The column is
    // named here: the controls find their field only once the table is open.
    const auto zeroOnDelete = [this](QWidget *box, const char *column) {
        // The handler runs long after this call, so it keeps its own copy of the name. Capturing
        // the pointer would not do: the expense rows below pass names built in temporaries that
        // are gone once their statement ends.
        m_editor->ClearOnDelete(box, {}, [name = QString::fromLatin1(column)](db::Dataset &ds) {
            ds.FieldByName(name).SetAsInteger(0);
        });
    };
    // A sub-account is typed by code or name, or picked from the list (F4, Alt+Down).
    const auto subAccount = [this, page, zeroOnDelete](const char *column) {
        auto *field = new ui::DBCodeField(page);
        // No account is kept as 0: it shows as an empty code, as the list showed no name.
        Modelli->AddField(QLatin1String(column))
            .SetDisplayFormat(QStringLiteral("#"))
            .SetEditFormat(QStringLiteral("#"));
        field->SetField(Modelli, QLatin1String(column));
        field->SetLookup(Dati->Sottoconti, QStringLiteral("SOTTOCONTI"), QStringLiteral("COD_SUB"),
                         QStringLiteral("SOTTOCONTO"));
        // Every account field made here is also collected in this list, as the VAT combos are in
        // CombiContabilita, so they can be reached together and not only through their columns.
        ContiContabilita << field;
        // The key is watched on the inner code edit, not on the composite field, because the edit
        // is the widget that has the keyboard focus while a code is being typed.
        zeroOnDelete(field->CodeEdit(), column);
        return field;
    };
    const auto vat = [this, page, zeroOnDelete](const char *column) {
        auto *combo = new ui::DBLookupCombo(page);
        combo->SetField(Modelli, QLatin1String(column));
        combo->SetList(Dati->Iva, QStringLiteral("COD_IVA"), QStringLiteral("DES_IVA"));
        CombiContabilita << combo;
        zeroOnDelete(combo, column);
        return combo;
    };
    auto *standard = new QGridLayout;
    standard->setColumnStretch(1, 1);
    ui::AddLabelled(standard, 0, 0, QStringLiteral("Imponibile"), subAccount("IMPONIBILE"));
    ui::AddLabelled(standard, 1, 0, QStringLiteral("Imposta"), subAccount("IMPOSTA"));
    auto *inverti =
        new ui::DBCheckBox(QStringLiteral("Inverti segno contabile rispetto alle impostazioni"), page);
    inverti->SetField(Modelli, QStringLiteral("INVERTISEGNO"));
    standard->addWidget(inverti, 2, 1);
    layout->addWidget(ui::Group(QStringLiteral(" Impostazioni standard "), standard, page));

    auto *spese = new QGridLayout;
    // One row for each expense of the settings page, matched by number: expense 2 takes its VAT
    // code from IVASPESE2 and its two accounts from IMPONIBILESPESE2 and IMPOSTASPESE2.
    // Renumbering the columns on one page means doing it on the other.
    for (int i = 0; i < 3; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        spese->addWidget(new QLabel(QStringLiteral("Spesa %1").arg(i + 1), page), i, 0);
        ui::AddLabelled(spese, i, 1, QStringLiteral("Aliquota Iva"),
                        vat(QByteArray("IVASPESE" + n).constData()));
        ui::AddLabelled(spese, i, 3, QStringLiteral("Imponibile"),
                        subAccount(QByteArray("IMPONIBILESPESE" + n).constData()));
        ui::AddLabelled(spese, i, 5, QStringLiteral("Imposta"),
                        subAccount(QByteArray("IMPOSTASPESE" + n).constData()));
    }
    layout->addWidget(ui::Group(QStringLiteral(" Contabilizzazione spese "), spese, page));

    auto *abbuoni = new QGridLayout;
    abbuoni->setColumnStretch(1, 1);
    // Books the BONIFICO1 item of the settings page. It has a taxable account only, with neither a
    // VAT code nor a tax account.
    ui::AddLabelled(abbuoni, 0, 0, QStringLiteral("Imponibile"), subAccount("IMPONIBILEBONIFICO1"));
    layout->addWidget(ui::Group(QStringLiteral(" Contabilizzazione abbuoni "), abbuoni, page));
    layout->addStretch();
    return page;
}

// Dati must exist before the dialog is made, as its database is used at once. The editor is built
// from Modelli, so the class must declare Modelli before m_editor: members are initialised in the
// order of declaration, not in the order written here.
TFModelli::TFModelli(QWidget *owner)
    : QDialog(owner), Modelli(new db::Table(Dati->Database2, QStringLiteral("MODELLI"), this)),
      m_editor(new masterdata::RecordEditor(this, Modelli))
{
    // The permissions are read only here, so a dialog already open keeps the rules it was opened
    // with.
    const app::PermissionFlags &flags = app::CurrentSession().flags;
    // The lookup lists of the pages read these four datasets, which are therefore opened before
    // BuildUi makes the controls. The casts give the different dataset types the one base type the
    // list needs.
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(Dati->CodMag), static_cast<db::Dataset *>(Dati->Progressivi),
          static_cast<db::Dataset *>(Dati->Sottoconti), static_cast<db::Dataset *>(Dati->Iva)})
        TDati::OpenShared(shared);
    Modelli->OnNewRecord = [](db::Dataset &ds) { documents::ValoriNuovoModello(ds); };
    // A model the documents or the settings name is refused, as the deletion map says.
    // Empty: list 1.
    app::RegolaListino(Modelli->AddField(QStringLiteral("LISTINO")));
    if (flags.bloccoModelli) {
        // Browsing only: every insert and edit is dropped silently.
        Modelli->BeforeInsert = [](db::Dataset &) { throw db::Abort(); };
        // The exception leaves Edit() before the table enters edit state. ImpostaLogo relies on
        // this too: for a locked profile its call to Edit() throws, and LOGO is never assigned.
        Modelli->BeforeEdit = [](db::Dataset &) { throw db::Abort(); };
    }
    // Either flag is enough to hide the reserved models. Only rows with exactly "N" pass, so a
    // model whose RISERVATO is empty is hidden as well, not just one marked "S".
    if (flags.visualizzaModelli || flags.bloccoMag) {
        Modelli->Filter = [](db::Dataset &ds) {
            return ds.FieldByName(QStringLiteral("RISERVATO")).AsString() == "N";
        };
        Modelli->SetFiltered(true);
    }
    BuildUi();
    // With bloccoMag the filter above leaves only models that are not reserved, so the switch is
    // hidden: a user who could tick it would make the model vanish from their own list.
    CheckRiservato->setVisible(!flags.bloccoMag);

    m_editor->SetFocusField(DBEdit1);
    m_editor->CheckRecord = [this] { return ControllaRecord(); };
    // Dati->Modelli is the shared query of the models, a different dataset from this dialog's
    // table of the same name. Without the refresh, whatever reads the shared query would go on
    // seeing the models as they were before the change.
    m_editor->RefreshShared = [] { TDati::RefreshQuery(Dati->Modelli); };
    m_editor->ShowList = [this] { MostraLista(true); };
    m_editor->HideList = [this] { MostraLista(false); };
    m_editor->ListVisible = [this] { return m_panels->currentWidget() == Panel2; };
    m_editor->ClearOnDeleteWhileEditing(ComboPuntatore, {QStringLiteral("PUNTATORE")});
    m_editor->ClearOnDeleteWhileEditing(ComboSerie, {QStringLiteral("SERIE")});
    m_editor->FormCreate();
    FModelli = this;
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFModelli::~TFModelli()
{
    if (FModelli == this) FModelli = nullptr;
}

// Qt sends a show event each time the window is shown again, for instance after being minimised.
// The starting steps must run once only: repeated, they would throw the user back to the first
// page and call CheckBrowseMode in the middle of an edit.
void TFModelli::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    PageControl1->setCurrentIndex(0);
    ui::Guarded([this] { Modelli->CheckBrowseMode(); });
    m_editor->FormShow();
}

// The event comes both when the window gains and when it loses activation; isActiveWindow() keeps
// the first case. Coming back from another window thus rereads the sub-accounts, so one just added
// there can be picked here.
void TFModelli::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && Dati)
        ui::Guarded([] { TDati::RefreshQuery(Dati->Sottoconti); });
}

// Closing from the window frame arrives here directly and has to leave the editor first. After
// Button4Click the flag is already set, so Esci() runs once on either path.
void TFModelli::closeEvent(QCloseEvent *event)
{
    if (!m_exited) {
        m_exited = true;
        m_editor->Esci();
    }
    QDialog::closeEvent(event);
}

// Called by the editor through CheckRecord. ControllaModello returns the text of the problem, or
// an empty string when the model can be stored; false tells the editor that the record was
// refused, after the user has seen why.
bool TFModelli::ControllaRecord()
{
    const QString problem = documents::ControllaModello(*Modelli);
    if (problem.isEmpty()) return true;
    ui::MessageDlg(problem, ui::DialogType::Warning, ui::mbOk);
    return false;
}

// When Conferma() fails, the page and the focus stay where they are, so the user can correct the
// value. After a success the first page is brought up before the focus is set, because DBEdit1 is
// on it.
void TFModelli::Button1Click()
{
    if (!m_editor->Conferma()) return;
    PageControl1->setCurrentIndex(0);
    DBEdit1->setFocus();
}

void TFModelli::Button2Click()
{
    m_editor->Annulla();
}

// One button for both directions. It changes neither the panel nor its own caption: the editor
// does that through ShowList and HideList, which both end in MostraLista.
void TFModelli::Button3Click()
{
    if (m_panels->currentWidget() == Panel2)
        m_editor->Ritorna();
    else
        m_editor->Avanzate();
}

// The panel and the caption change together here and nowhere else after BuildUi, so the button
// always names what its next press will do.
void TFModelli::MostraLista(bool on)
{
    m_panels->setCurrentWidget(on ? Panel2 : static_cast<QWidget *>(PageControl1));
    Button3->setText(on ? QStringLiteral("&Nascondi") : QStringLiteral("A&vanzate..."));
}

void TFModelli::Button4Click()
{
    // Has to be set before close(), which calls closeEvent at once; otherwise closeEvent would
    // call Esci() a second time.
    m_exited = true;
    m_editor->Esci();
    close();
}

void TFModelli::Button5Click()
{
    QString path;
    // Cancelling the file dialog or coming back with an empty path leaves the present logo alone.
    // To remove a logo the user clears the edit itself.
    if (ui::OpenFileName(QString(), QStringLiteral("Files Immagini (*.bmp *.wmf *.ico);;Tutti (*.*)"),
                         path) &&
        !path.isEmpty())
        ImpostaLogo(path);
}

// Stores the path, not the picture, so the file must stay where it was chosen. The model is put in
// edit only if it is not being edited or inserted already, which keeps changes in progress.
// Nothing is posted here: the new path waits for the user's confirmation like any typed value.
void TFModelli::ImpostaLogo(const QString &path)
{
    ui::Guarded([&] {
        if (!masterdata::RecordEditor::Editing(*Modelli)) Modelli->Edit();
        Modelli->FieldByName(QStringLiteral("LOGO")).SetAsString(path);
    });
}
