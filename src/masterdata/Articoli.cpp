/*
 * Builds and drives the article form, whose controls are bound to three tables taken from
 * ArchivioArticoli: the article, its purchase codes and its sale prices. The constructor gets the
 * tables, creates the record editor, builds the pages and then opens the data. DatasetPagina ties
 * the page in front to the dataset the editor follows. A confirmation passes through
 * ScriviPendenti, which settles the edits under way, and then through the archive; AnnullaClick
 * drops them and lets the archive roll back. When a TRArticoli picker is the parent, moves walk
 * its result and leaving hands the chosen codes back to it.
 */
#include "masterdata/Articoli.h"
#include "masterdata/Icone.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "masterdata/ArticoliRegole.h"
#include "masterdata/Distinta.h"
#include "masterdata/LFornitori.h"
#include "masterdata/RArticoli.h"
#include "masterdata/RArticoliRicerca.h"
#include "masterdata/RecordEditor.h"
#include "platform/core/Italian.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/ChoiceKeys.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/MissingField.h"
#include "platform/ui/Modal.h"
#include "platform/ui/NumberFields.h"
#include "platform/ui/TabOrder.h"
#include "printing/Imposta.h"
#include "printing/Stampa.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The form created last, or null. Creating a second form moves the pointer to that one while the
// first may still be open.
TFArticoli *FArticoli = nullptr;

using masterdata::ArchivioArticoli;

namespace {

const QString kNessunaDistinta = QStringLiteral(
    "Nessuna distinta collegata al presente articolo. Modificare il campo Distinta se si vuole "
    "gestire questa informazione.");

// Gives false while the preferences are absent or closed, so the pages then fall back to
// VAT-excluded prices and the shorter column sets. The page builders read it once, so a changed
// preference shows only in a form created afterwards.
bool Preferito(const char *colonna)
{
    return Dati->Preferiti != nullptr && Dati->Preferiti->Active() &&
           Dati->Preferiti->FieldByName(QLatin1String(colonna)).AsBoolean();
}

// Accepts null and answers false for it, so the loops below can pass Board and Equivalenti without
// testing each pointer first.
bool Editing(const db::Dataset *ds)
{
    return ds != nullptr && masterdata::RecordEditor::Editing(*ds);
}

// Label and control pairs placed row by row, `columns` pairs to a row.
class Griglia {
public:
    Griglia(QGridLayout *layout, int columns) : m_layout(layout), m_columns(columns) {}
    // A pair takes two layout columns, label and control, so pair c starts at layout column 2c. A
    // span of 2 gives the control 2 x 2 - 1 = 3 layout columns: its own and both of the next pair.
    // With 3 pairs to a row and 2 already placed, a span of 2 does not fit (2 + 2 > 3) and starts
    // a new row.
    template <class W> W *Add(const QString &caption, W *control, int span = 1)
    {
        if (m_column + span > m_columns) NewRow();
        ui::AddLabelled(m_layout, m_row, m_column * 2, caption, control, span * 2 - 1);
        m_column += span;
        return control;
    }
    // The widget stands alone on its row: the row under way is closed first and a new one is
    // opened after it. The first break is skipped when nothing has been placed yet on the row, so
    // two full-width widgets in succession leave no blank row between them.
    void Full(QWidget *control)
    {
        if (m_column > 0) NewRow();
        m_layout->addWidget(control, m_row, 0, 1, m_columns * 2);
        NewRow();
    }
    void NewRow()
    {
        ++m_row;
        m_column = 0;
    }

private:
    QGridLayout *m_layout;
    int m_columns;
    int m_row = 0;
    int m_column = 0;
};

// Two datasets take part: the combo edits `field` of `ds`, while its items come from `list`, which
// supplies the key to store and the text to show. The list must be open for the combo to have
// anything to offer.
ui::DBLookupCombo *Lookup(QWidget *parent, db::Dataset *ds, const QString &field, db::Dataset *list,
                          const QString &key, const QString &shown)
{
    auto *box = new ui::DBLookupCombo(parent);
    box->SetField(ds, field);
    box->SetList(list, key, shown);
    return box;
}

ui::DBComboBox *Scelta(QWidget *parent, db::Dataset *ds, const QString &field, const QStringList &items)
{
    auto *box = new ui::DBComboBox(parent);
    box->SetField(ds, field);
    box->SetItems(items);
    return box;
}

ui::DBText *Testo(QWidget *parent, db::Dataset *ds, const QString &field)
{
    return new ui::DBText(ds, field, parent);
}

} // namespace

// --- Layout ---------------------------------------------------------------------------------------

QWidget *TFArticoli::BuildAnagrafica()
{
    // Made without a parent; BuildUi passes it to the tab widget with addTab, which takes it over.
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    // Only a placement cursor over the layout: it can go out of scope at the end of the method,
    // because the layout and the widgets belong to the page.
    Griglia g(layout, 3);
    auto *caseEd = new db::Table(Dati->Database2, QStringLiteral("EDITORI"), this);
    auto *raee = new db::Table(Dati->Database2, QStringLiteral("RAEE"), this);
    // A failure here is dealt with by Guarded and the page is still built. The two openings share
    // one block, so when the first fails the second is not tried.
    ui::Guarded([&] {
        caseEd->Open();
        raee->Open();
    });

    auto *icone = new QHBoxLayout;
    const auto figura = [page](masterdata::Figura f) {
        auto *label = new QLabel(page);
        label->setPixmap(masterdata::Icona(f).pixmap(20, 20));
        return label;
    };
    ImageLock = figura(masterdata::Figura::Bloccato);
    ImageLock->setToolTip(QStringLiteral("Prezzi di vendita bloccati"));
    ImageFoto = figura(masterdata::Figura::Foto);
    ImageNote = figura(masterdata::Figura::Note);
    // Each keeps its place while hidden, so that the fields below stay where they are as a
    // record's icons come and go (Ctrl+B shows and hides the lock).
    for (QLabel *icona : {ImageLock, ImageFoto, ImageNote}) {
        QSizePolicy policy = icona->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        icona->setSizePolicy(policy);
        icona->hide();
        icone->addWidget(icona);
    }
    icone->addStretch(1);
    icone->addWidget(Testo(page, Table1, QStringLiteral("DATAMAN")));
    auto *riga = new QWidget(page);
    riga->setLayout(icone);
    g.Full(riga);

    DBEditCodice =
        g.Add(QStringLiteral("Codice Interno"), new ui::DBEdit(Table1, QStringLiteral("ID_ART"), page));
    DBEditDescrizione = g.Add(QStringLiteral("Descrizione Prodotto"),
                              new ui::DBEdit(Table1, QStringLiteral("DESCRIZ"), page));
    g.Add(QStringLiteral("Ultima Mod."), Testo(page, Table1, QStringLiteral("ULT_VAR")));
    g.Add(QStringLiteral("Descrizione Interna"), new ui::DBEdit(Table1, QStringLiteral("DESCRIZ2"), page));
    g.Add(QStringLiteral("Imballo"), Lookup(page, Table1, QStringLiteral("COD_IMB"), Dati->Imballi,
                                            QStringLiteral("COD_IMB"), QStringLiteral("ID_IMB")));
    g.Add(QStringLiteral("U.M."), Lookup(page, Table1, QStringLiteral("COD_MIS"), Dati->Misure,
                                         QStringLiteral("COD_MIS"), QStringLiteral("ID_MIS")));
    auto *formato = g.Add(QStringLiteral("Formato"), new ui::DBEdit(Table1, QStringLiteral("FORMATO"), page));
    // textEdited comes from the user's input and not from setText, so putting the upper-case text
    // back does not call this handler again. The comparison leaves a text that is already upper
    // case alone, which keeps the cursor where the user has it.
    connect(formato, &QLineEdit::textEdited, formato, [formato](const QString &text) {
        if (text != text.toUpper()) formato->setText(text.toUpper());
    });
    g.Add(QStringLiteral("Confezione"), new ui::DBEdit(Table1, QStringLiteral("CONFEZIONE"), page));
    g.Add(QStringLiteral("Sub Imb."), new ui::DBEdit(Table1, QStringLiteral("SUBIMBALLO"), page));
    DBLookupReparto = g.Add(QStringLiteral("Reparto Merceologico"),
                            Lookup(page, Table1, QStringLiteral("COD_REP"), Dati->Reparti,
                                   QStringLiteral("COD_REP"), QStringLiteral("DES_REP")));
    // Another department is another VAT rate: every price pair is derived again, once, for the
    // department chosen rather than for each one typing passes through.
    ui::ActsOnChoice(DBLookupReparto);
    connect(DBLookupReparto, &QComboBox::activated, this, [this] {
        ui::Guarded([this] {
            Archivio->CambiaReparto();
            TDati::RefreshQuery(Query1);
        });
    });
    g.Add(QStringLiteral("Sub-Famiglia"), Lookup(page, Table1, QStringLiteral("ID_SUB"), Query1,
                                                 QStringLiteral("ID_SUB"), QStringLiteral("SUBFAMIGLIA")));
    g.Add(QStringLiteral("Posizione"), new ui::DBEdit(Table1, QStringLiteral("POSIZIONE"), page));
    g.Add(QStringLiteral("Sfido %"), new ui::DBEdit(Table1, QStringLiteral("SFIDO"), page));
    g.Add(QStringLiteral("Aliquota Iva"), Testo(page, Table1, QStringLiteral("IVA")));
    g.Add(QStringLiteral("Giacenza"), Testo(page, Table1, QStringLiteral("GIACENZA")));
    g.Add(QStringLiteral("Confezioni  +"), Testo(page, Table1, QStringLiteral("CONFEZIONI")));
    g.Add(QStringLiteral("S/Imballi"), Testo(page, Table1, QStringLiteral("CASSETTA")));
    g.Add(QStringLiteral("Scorta Min."), new ui::DBEdit(Table1, QStringLiteral("SCORTAMIN"), page));
    g.Add(QStringLiteral("Cauzione"), new ui::DBEdit(Table1, QStringLiteral("CAUZIONE"), page));
    g.Add(QString(), new ui::DBCheckBox(QStringLiteral("Attiva gestione cauzione"), Table1,
                                        QStringLiteral("FLAGCAUZIONE"), page));
    auto *distinta =
        g.Add(QStringLiteral("Distinta Base"),
              Scelta(page, Table1, QStringLiteral("DISTINTA"), {QStringLiteral("Si"), QStringLiteral("No")}));
    auto *elabora = new ui::DBCheckBox(QStringLiteral("Sviluppa distinta quando selezionato nei documenti"),
                                       Table1, QStringLiteral("ELABORA"), page);
    g.Add(QString(), elabora, 2);
    // Any text other than "Si", the empty one included, disables the check box. The test reads the
    // combo and not the field, so the box reacts at once, before the choice is posted.
    const auto abilitaElabora = [distinta, elabora] {
        elabora->setEnabled(distinta->currentText() == QStringLiteral("Si"));
    };
    // currentTextChanged also follows changes made by the program, unlike activated, so the check
    // box can keep up with a move to another record as well as with a choice by the user.
    connect(distinta, &QComboBox::currentTextChanged, elabora, abilitaElabora);
    g.Full(new ui::DBCheckBox(QStringLiteral("Attiva dettagli per le quantità movimentate"), Table1,
                              QStringLiteral("DETTAGLI"), page));
    g.Full(new ui::DBCheckBox(QStringLiteral("Movimentazione dei prodotti componenti distinta base"), Table1,
                              QStringLiteral("MOVIMENTADETTAGLI"), page));
    g.Add(QStringLiteral("Descrizione Scientifica"),
          new ui::DBEdit(Table1, QStringLiteral("SCIENTIFICA"), page));
    g.Add(QString(),
          new ui::DBCheckBox(QStringLiteral("Stampa descrizione scientifica sui documenti"), Table1,
                             QStringLiteral("ESTESA"), page),
          2);
    g.Add(QStringLiteral("Tipo Locandina"),
          Scelta(page, Table1, QStringLiteral("TIPOLOCANDINA"),
                 {QStringLiteral("Bacheca Grande"), QStringLiteral("Salumeria Grande"),
                  QStringLiteral("Fuori Banco"), QStringLiteral("Allargamento Facing")}));
    g.Add(QStringLiteral("Cf x strato"), new ui::DBEdit(Table1, QStringLiteral("CTSTRATO"), page));
    g.Add(QStringLiteral("Nr. strati"), new ui::DBEdit(Table1, QStringLiteral("NRSTRATI"), page));
    g.Add(QStringLiteral("Alt. cm"), new ui::DBEdit(Table1, QStringLiteral("ALTEZZA"), page));
    auto *ecr = g.Add(QStringLiteral("Eco Contributo RAEE"),
                      Lookup(page, Table1, QStringLiteral("COD_ECR"), raee, QStringLiteral("COD_ECR"),
                             QStringLiteral("CATEGORIA")));
    m_editor->ClearOnDeleteWhileEditing(ecr, {QStringLiteral("COD_ECR")});
    // The fields of optional functions are added or left out while the page is built, so a changed
    // setting needs a new form. Since Griglia places the controls one after another, the fields
    // that follow close up and leave no gap.
    const bool commercio = app::SettingYes(QStringLiteral("GestioneCommercio"));
    if (commercio) {
        g.Add(QStringLiteral("Codice Web"), new ui::DBEdit(Table1, QStringLiteral("ID_WEB"), page));
        g.Add(QString(), new ui::DBCheckBox(QStringLiteral("Pubblica prodotto su web"), Table1,
                                            QStringLiteral("INTERNET"), page));
    }
    if (app::SettingYes(QStringLiteral("GestioneLibri")))
        g.Add(QStringLiteral("Casa Editrice"), Lookup(page, Table1, QStringLiteral("COD_EDI"), caseEd,
                                                      QStringLiteral("COD_EDI"), QStringLiteral("EDITORE")));
    if (app::SettingYes(QStringLiteral("GestioneAffiliati")))
        g.Full(new ui::DBCheckBox(QStringLiteral("Forza stampa frontalino nei negozi affiliati"), Table1,
                                  QStringLiteral("FORZASTAMPA"), page));
    g.Full(new ui::DBCheckBox(QStringLiteral("Articolo Obsoleto"), Table1, QStringLiteral("OBSOLETO"), page));
    if (app::SettingYes(QStringLiteral("GestioneDatabase")))
        g.Add(QStringLiteral("Data Tx / Rx"), Testo(page, Table1, QStringLiteral("ULT_TX")));
    // The empty row after the last one takes all the spare height, which keeps the fields packed
    // at the top when the form is enlarged.
    layout->setRowStretch(layout->rowCount(), 1);
    return page;
}

// The grid and the edit panel are bound to the same Table2, so the panel edits the row selected in
// the grid. AcqConIva picks one side of each pair, VAT-included or VAT-excluded, for the cost and
// the value discount. The choice must be the same in the columns and in the edits, otherwise the
// user would type into a price the grid does not show.
QWidget *TFArticoli::BuildAcquisto()
{
    const bool conIva = Preferito("AcqConIva");
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *testata = new QHBoxLayout;
    for (const char *campo : {"ID_ART", "DESCRIZ", "IMBALLO", "UNITA", "FORMATO"})
        testata->addWidget(Testo(page, Table1, QLatin1String(campo)));
    testata->addWidget(Testo(page, Table2, QStringLiteral("STATO")));
    layout->addLayout(testata);

    DBGrid1 = new ui::DBGrid(page);
    DBGrid1->SetDataset(Table2);
    QList<ui::GridColumn> columns{{QStringLiteral("ID_FOR"), QStringLiteral("Codice")},
                                  {QStringLiteral("FORNITORE"), QStringLiteral("Fornitore")},
                                  {QStringLiteral("DIVISA"), QStringLiteral("Divisa")}};
    if (Preferito("PrezziFiniti"))
        columns << ui::GridColumn{QStringLiteral("FINITO"), QStringLiteral("Finito")};
    columns << ui::GridColumn{conIva ? QStringLiteral("PREZZOIC") : QStringLiteral("PREZZOIE"),
                              conIva ? QStringLiteral("Costo Iva C.") : QStringLiteral("Costo Iva E.")}
            << ui::GridColumn{QStringLiteral("SCONTO1"), QStringLiteral("Sc.%1")}
            << ui::GridColumn{QStringLiteral("SCONTO2"), QStringLiteral("Sc.%2")}
            << ui::GridColumn{QStringLiteral("LOTTOMIN"), QStringLiteral("Lotto Min.")}
            << ui::GridColumn{conIva ? QStringLiteral("SCONTOSOLDIIC") : QStringLiteral("SCONTOSOLDIIE"),
                              conIva ? QStringLiteral("Sconto Val.IC") : QStringLiteral("Sconto Val.IE")}
            << ui::GridColumn{QStringLiteral("DATAVAL"), QStringLiteral("Vale fino al")}
            << ui::GridColumn{QStringLiteral("ULTVAR"), QStringLiteral("Ult.Modifica")};
    DBGrid1->SetColumns(columns);
    // The eliminated codes beside their code, and the offers still valid in the fifth column.
    DBGrid1->CellPicture = [this](int row, int column) {
        // The values are asked of the grid for the row being drawn. The fields of Table2 would
        // give the current record, and each row would get the same picture.
        if (column == 0 &&
            DBGrid1->ValueAt(row, QStringLiteral("ELIMINATO")).toString() == QLatin1String("S"))
            return masterdata::Icona(masterdata::Figura::Eliminato);
        // The last day counts: a date equal to today still shows the picture, yesterday's does
        // not. A row without a date yields an invalid QDate, which the isValid test excludes.
        const QDate valida = DBGrid1->ValueAt(row, QStringLiteral("DATAVAL")).toDate();
        if (column == 4 && valida.isValid() && valida >= QDate::currentDate())
            return masterdata::Icona(masterdata::Figura::Offerta);
        return QIcon();
    };
    m_editor->AttachGrid(DBGrid1);
    layout->addWidget(DBGrid1, 1);

    auto *panel = new QGridLayout;
    Griglia g(panel, 4);
    DBEditIdFor = g.Add(QStringLiteral("Codice"), new ui::DBEdit(Table2, QStringLiteral("ID_FOR"), page));
    connect(DBEditIdFor, &QLineEdit::textEdited, DBEditIdFor, [this](const QString &text) {
        if (text != text.toUpper()) DBEditIdFor->setText(text.toUpper());
    });
    // The EAN check runs on the kind chosen, not on each kind the arrows pass over.
    ui::ActsOnChoice(
        g.Add(QStringLiteral("Tipo"), Scelta(page, Table2, QStringLiteral("TIPOCODICE"),
                                             {QStringLiteral("<Standard>"), QStringLiteral("EAN"),
                                              QStringLiteral("PLU"), QStringLiteral("Gruppo")})));
    DBLookupFornitore =
        g.Add(QStringLiteral("Fornitore"), Lookup(page, Table2, QStringLiteral("COD_FOR"), Dati->Fornitori,
                                                  QStringLiteral("COD_CLI"), QStringLiteral("NOMINATIVO")));
    // Table2 is named because this combo belongs to a purchase row, while the editor was created
    // on Table1, the table of the RAEE combo on the first page.
    m_editor->ClearOnDeleteWhileEditing(DBLookupFornitore, {QStringLiteral("COD_FOR")}, Table2);
    g.Add(QStringLiteral("Ordine Min."), new ui::DBEdit(Table2, QStringLiteral("LOTTOMIN"), page));
    g.Add(QStringLiteral("Divisa"), Lookup(page, Table2, QStringLiteral("DIVISA"), Dati->Divise,
                                           QStringLiteral("DIV"), QStringLiteral("DIV")));
    g.Add(conIva ? QStringLiteral("Costo Iva C.") : QStringLiteral("Costo Iva E."),
          new ui::DBEdit(Table2, conIva ? QStringLiteral("PREZZOIC") : QStringLiteral("PREZZOIE"), page));
    g.Add(QStringLiteral("Sc.%1"), new ui::DBEdit(Table2, QStringLiteral("SCONTO1"), page));
    g.Add(QStringLiteral("Sc.%2 "), new ui::DBEdit(Table2, QStringLiteral("SCONTO2"), page));
    g.Add(QStringLiteral("Qt.Omaggio"), new ui::DBEdit(Table2, QStringLiteral("QNTOMAGGIO"), page));
    g.Add(QStringLiteral("Sconto Val."),
          new ui::DBEdit(Table2, conIva ? QStringLiteral("SCONTOSOLDIIC") : QStringLiteral("SCONTOSOLDIIE"),
                         page));
    g.Add(QStringLiteral("Spese%"), new ui::DBEdit(Table2, QStringLiteral("SPESE"), page));
    auto *dataVal =
        g.Add(QStringLiteral("Vale fino al"), new ui::DBEdit(Table2, QStringLiteral("DATAVAL"), page));
    m_editor->ClearOnDeleteWhileEditing(dataVal, {QStringLiteral("DATAVAL")}, Table2);
    g.Add(QStringLiteral("Tipo Vendita"), Scelta(page, Table2, QStringLiteral("PERIFERICA"),
                                                 {QStringLiteral("Manuale"), QStringLiteral("POS")}));
    g.Add(QStringLiteral("Ultima Modifica"), Testo(page, Table2, QStringLiteral("ULTVAR")));
    g.Add(QStringLiteral("Prezzo Finito"), Testo(page, Table2, QStringLiteral("FINITO")));
    g.Add(QString(),
          new ui::DBCheckBox(QStringLiteral("EAN2 a Prezzo"), Table2, QStringLiteral("PESO"), page));
    g.Add(QStringLiteral("Unità Presa"), new ui::DBEdit(Table2, QStringLiteral("UNITAPRESA"), page));
    g.Add(QString(), new ui::DBCheckBox(QStringLiteral("Etichetta singola "), Table2,
                                        QStringLiteral("FLAGPRESENTE"), page));
    g.Add(QString(),
          new ui::DBCheckBox(QStringLiteral("Transfer"), Table2, QStringLiteral("TRANSFER"), page));
    g.Add(QStringLiteral("Note"), new ui::DBEdit(Table2, QStringLiteral("MANUTENZIONE"), page));
    if (app::SettingYes(QStringLiteral("GestionePeriferiche"))) {
        g.Add(QStringLiteral("Stato POS"), Testo(page, Table2, QStringLiteral("SCANNER")));
        g.Add(QStringLiteral("Prezzo POS"), Testo(page, Table2, QStringLiteral("PREZZOPOS")));
        g.Add(QStringLiteral("Offerta"), Testo(page, Table2, QStringLiteral("PROMOZIONE")));
    }
    layout->addLayout(panel);

    auto *generaEan = new QAction(QStringLiteral("Genera Codice EAN Interno"), DBGrid1);
    auto *conferma = new QAction(QStringLiteral("Conferma"), DBGrid1);
    DBGrid1->addActions({generaEan, conferma});
    // With this policy Qt makes the context menu from the actions added to the grid, so an action
    // that should appear there has to be added to DBGrid1 and not just created.
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(generaEan, &QAction::triggered, this,
            [this] { ui::Guarded([this] { Archivio->GeneraEanInterno(); }); });
    connect(conferma, &QAction::triggered, this, &TFArticoli::ConfermaClick);
    return page;
}

QWidget *TFArticoli::BuildVendita()
{
    // The preference picks the VAT side of the price column and of the value discount in the
    // panel. The panel has both prices all the same, because each can be typed and each has its
    // own exit step in the archive.
    const bool conIva = Preferito("VendConIva");
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    DBGrid2 = new ui::DBGrid(page);
    DBGrid2->SetDataset(Table3);
    QList<ui::GridColumn> columns{
        {QStringLiteral("LISTINO"), QStringLiteral("Listino")},
        {QStringLiteral("DIVISA"), QStringLiteral("Divisa")},
        {conIva ? QStringLiteral("PREZZOIC") : QStringLiteral("PREZZOIE"),
         conIva ? QStringLiteral("Prezzo Iva C.") : QStringLiteral("Prezzo Iva E.")}};
    // One place in the grid serves two uses: the linked code when the preference asks for it,
    // otherwise the offer. The columns after it keep their positions either way.
    columns << (Preferito("ColonnaCodice")
                    ? ui::GridColumn{QStringLiteral("ID_FOR"), QStringLiteral("Codice Collegato")}
                    : ui::GridColumn{QStringLiteral("OFFERTA"), QStringLiteral("Offerta")})
            << ui::GridColumn{QStringLiteral("SCONTO1"), QStringLiteral("Sc.%1")}
            << ui::GridColumn{QStringLiteral("SCONTO2"), QStringLiteral("Sc.%2")};
    if (Preferito("PrezziFiniti"))
        columns << ui::GridColumn{QStringLiteral("ULTIMO"), QStringLiteral("% Ultimo")};
    columns << ui::GridColumn{QStringLiteral("LIFO"), QStringLiteral("% Scorte")}
            << ui::GridColumn{QStringLiteral("GRUPPO"), QStringLiteral("% Gruppo")}
            << ui::GridColumn{QStringLiteral("TABELLA"), QStringLiteral("Tabella")}
            << ui::GridColumn{QStringLiteral("NXM"), QStringLiteral("Nxm")}
            << ui::GridColumn{QStringLiteral("VALOREIC"), QStringLiteral("Sconto Valore I.C.")}
            << ui::GridColumn{QStringLiteral("VALOREIE"), QStringLiteral("Sconto Valore I.E.")}
            << ui::GridColumn{QStringLiteral("PROVV"), QStringLiteral("% Provv.")}
            << ui::GridColumn{QStringLiteral("ULTVAR"), QStringLiteral("Data Var.")}
            << ui::GridColumn{QStringLiteral("NOTE"), QStringLiteral("Note")};
    DBGrid2->SetColumns(columns);
    m_editor->AttachGrid(DBGrid2);
    layout->addWidget(DBGrid2, 1);

    auto *panel = new QGridLayout;
    Griglia g(panel, 4);
    DBEditListino = g.Add(QStringLiteral("Listino"), new ui::DBEdit(Table3, QStringLiteral("LISTINO"), page));
    g.Add(QStringLiteral("Divisa"), Lookup(page, Table3, QStringLiteral("DIVISA"), Dati->Divise,
                                           QStringLiteral("DIV"), QStringLiteral("DIV")));
    DBEditPrezzoIE =
        g.Add(QStringLiteral("Prezzo Iva E."), new ui::DBEdit(Table3, QStringLiteral("PREZZOIE"), page));
    DBEditPrezzoIC =
        g.Add(QStringLiteral("Prezzo Iva C."), new ui::DBEdit(Table3, QStringLiteral("PREZZOIC"), page));
    // Commit has to come first: PrezzoIEUscita takes no argument, so the typed price must already
    // be in the record when the archive works on it. When Commit answers false the step is
    // skipped. The VAT-included price below follows the same pattern.
    connect(DBEditPrezzoIE, &QLineEdit::editingFinished, this, [this] {
        if (DBEditPrezzoIE->Commit()) ui::Guarded([this] { Archivio->PrezzoIEUscita(); });
    });
    connect(DBEditPrezzoIC, &QLineEdit::editingFinished, this, [this] {
        if (DBEditPrezzoIC->Commit()) ui::Guarded([this] { Archivio->PrezzoICUscita(); });
    });
    g.Add(QStringLiteral("Sc. % 1"), new ui::DBEdit(Table3, QStringLiteral("SCONTO1"), page));
    g.Add(QStringLiteral("Sc. % 2"), new ui::DBEdit(Table3, QStringLiteral("SCONTO2"), page));
    g.Add(QStringLiteral("Tabella"), new ui::DBEdit(Table3, QStringLiteral("TABELLA"), page));
    g.Add(QStringLiteral("NxM"), new ui::DBEdit(Table3, QStringLiteral("NXM"), page));
    g.Add(QStringLiteral("Qnt.Omaggio"), new ui::DBEdit(Table3, QStringLiteral("QNTOMAGGIO"), page));
    g.Add(conIva ? QStringLiteral("Sconto Iva C.") : QStringLiteral("Sconto Iva E."),
          new ui::DBEdit(Table3, conIva ? QStringLiteral("VALOREIC") : QStringLiteral("VALOREIE"), page));
    g.Add(QStringLiteral("Prezzo Finito"), Testo(page, Table3, QStringLiteral("FINITO")));
    g.Add(QStringLiteral("Ultimo Agg."), Testo(page, Table3, QStringLiteral("ULTVAR")));
    auto *promozione =
        g.Add(QStringLiteral("Promozione"), Lookup(page, Table3, QStringLiteral("COD_PER"), Dati->Calendario,
                                                   QStringLiteral("COD_PER"), QStringLiteral("PROMOZIONE")));
    // Delete leaves the sale row without promotion: 0, as a new row has.
    m_editor->ClearOnDeleteWhileEditing(promozione, {}, Table3, [](db::Dataset &riga) {
        riga.FieldByName(QStringLiteral("COD_PER")).SetAsInteger(0);
    });
    g.Add(QStringLiteral("Inizio"), Testo(page, Table3, QStringLiteral("INIZIOOFF")));
    g.Add(QStringLiteral("Fine"), Testo(page, Table3, QStringLiteral("FINEOFF")));
    g.Add(QStringLiteral("Note"), new ui::DBEdit(Table3, QStringLiteral("NOTE"), page));
    g.Add(QStringLiteral("Codice Collegato"), new ui::DBEdit(Table3, QStringLiteral("ID_FOR"), page));
    g.Add(QStringLiteral("Val.Provvig."), new ui::DBEdit(Table3, QStringLiteral("PREMIO"), page));
    g.Add(QStringLiteral("% Provv."), new ui::DBEdit(Table3, QStringLiteral("PROVV"), page));
    // Plain edits, not bound to a field: the percentage typed is only an input. RicaricoUscita
    // passes it to the archive together with a cost and then empties the box, so nothing of it
    // stays on the form.
    EditRicUltimo = g.Add(QStringLiteral("Ric.% Ultimo"), new QLineEdit(page));
    EditRicScorte = g.Add(QStringLiteral("Ric.% Scorte"), new QLineEdit(page));
    ui::NumberField(EditRicUltimo, NumberLimits::Decimal());
    ui::NumberField(EditRicScorte, NumberLimits::Decimal());
    connect(EditRicUltimo, &QLineEdit::editingFinished, this,
            [this] { RicaricoUscita(EditRicUltimo, true); });
    connect(EditRicScorte, &QLineEdit::editingFinished, this,
            [this] { RicaricoUscita(EditRicScorte, false); });
    layout->addLayout(panel);

    auto *conferma = new QAction(QStringLiteral("Conferma"), DBGrid2);
    DBGrid2->addAction(conferma);
    DBGrid2->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(conferma, &QAction::triggered, this, &TFArticoli::ConfermaClick);
    return page;
}

QWidget *TFArticoli::BuildAvanzate()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    DBGrid3 = new ui::DBGrid(page);
    DBGrid3->SetDataset(Table1);
    DBGrid3->SetColumns({{QStringLiteral("ID_ART"), QStringLiteral("Codice")},
                         {QStringLiteral("DESCRIZ"), QStringLiteral("Descrizione")},
                         {QStringLiteral("IMBALLO"), QStringLiteral("Imballo")},
                         {QStringLiteral("UNITA"), QStringLiteral("U.M.")},
                         {QStringLiteral("FORMATO"), QStringLiteral("Formato")},
                         {QStringLiteral("CONFEZIONE"), QStringLiteral("Confezione")},
                         {QStringLiteral("IVA"), QStringLiteral("Iva")},
                         {QStringLiteral("POSIZIONE"), QStringLiteral("Posizione")},
                         {QStringLiteral("GIACENZA"), QStringLiteral("Giacenza")},
                         {QStringLiteral("ULT_VAR"), QStringLiteral("Ult.Var.")}});
    // PageControl1Change shows the grid while this page is in front and hides it otherwise. It
    // starts hidden because the form opens on "Anagrafica".
    DBGrid3->hide();
    m_editor->AttachGrid(DBGrid3);
    // No search is needed here: the grid and the first page share Table1, so the row chosen is
    // already the current record there.
    connect(DBGrid3, &ui::DBGrid::Chosen, this, [this] { PageControl1->setCurrentWidget(TabAnagrafica); });
    layout->addWidget(DBGrid3, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Ordina per"), page));
    ComboOrdina = new QComboBox(page);
    // The position of each item is the number passed to Ordina, so the items cannot be reordered
    // or added to without changing the archive to match.
    ComboOrdina->addItems({QStringLiteral("Inserimento"), QStringLiteral("Descrizione"),
                           QStringLiteral("Codice"), QStringLiteral("Aggiuntiva")});
    // Does not run Ordina: activated is emitted for a choice by the user and not for
    // setCurrentIndex.
    ComboOrdina->setCurrentIndex(1);
    connect(ComboOrdina, &QComboBox::activated, this, [this](int index) {
        // The records are reordered only once the editor has let go of Table1; when Leave refuses,
        // the order stays as it is and the edit goes on.
        if (m_editor->Leave(Table1)) ui::Guarded([&] { Archivio->Ordina(index); });
    });
    row->addWidget(ComboOrdina);
    row->addStretch(1);
    // "In&fo" is bound with "Informazioni..." (BuildAperture).
    BitBtnInfo = new QPushButton(QStringLiteral("In&fo"), page);
    BitBtnDistinta = new QPushButton(QStringLiteral("&Distinta"), page);
    BitBtnListini = new QPushButton(QStringLiteral("&Listini"), page);
    connect(BitBtnDistinta, &QPushButton::clicked, this, &TFArticoli::DistintaClick);
    connect(BitBtnListini, &QPushButton::clicked, this, [this] {
        // The price-list view starts on the article shown.
        if (Table1->IsEmpty()) return;
        const int codArt = Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
        ui::Guarded([&] { masterdata::ApriListini(this, codArt); });
    });
    for (QPushButton *button : {BitBtnInfo, BitBtnDistinta, BitBtnListini})
        row->addWidget(button);
    layout->addLayout(row);
    return page;
}

// Called once by the constructor, after the tables, Query1 and m_editor exist, because the page
// builders bind controls and attach grids to them. The pages come before the F2 action and the Tab
// settings, which refer to their controls.
void TFArticoli::BuildUi()
{
    setWindowTitle(QStringLiteral("Anagrafica Articoli"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    SpeedButtonStampa = new QToolButton(this);
    SpeedButtonStampa->setText(QStringLiteral("Stampa"));
    SpeedButtonStampa->setToolTip(QStringLiteral("Stampa"));
    connect(SpeedButtonStampa, &QToolButton::clicked, this, &TFArticoli::StampaClick);
    top->addWidget(SpeedButtonStampa);
    // The navigator is made by the editor and only placed and labelled here, so its buttons act on
    // whichever dataset the editor follows at the moment.
    ui::DBNavigator *navigator = m_editor->Navigator();
    const std::pair<ui::NavButton, const char *> hints[] = {
        {ui::NavButton::First, "Primo"},      {ui::NavButton::Prior, "Precedente"},
        {ui::NavButton::Next, "Successivo"},  {ui::NavButton::Last, "Ultimo"},
        {ui::NavButton::Insert, "Inserisci"}, {ui::NavButton::Delete, "Elimina"},
        {ui::NavButton::Edit, "Edit"}};
    for (const auto &[button, hint] : hints)
        navigator->SetHint(button, QLatin1String(hint));
    top->addWidget(navigator);
    top->addStretch(1);
    BitBtnEsci = new QPushButton(QStringLiteral("&Esci"), this);
    connect(BitBtnEsci, &QPushButton::clicked, this, &TFArticoli::EsciClick);
    top->addWidget(BitBtnEsci);
    layout->addLayout(top);

    PageControl1 = new QTabWidget(this);
    TabAnagrafica = BuildAnagrafica();
    TabAcquisto = BuildAcquisto();
    TabVendita = BuildVendita();
    TabAvanzate = BuildAvanzate();
    PageControl1->addTab(TabAnagrafica, QStringLiteral("Anagrafica"));
    PageControl1->addTab(TabAcquisto, QStringLiteral("Listino Acquisto"));
    PageControl1->addTab(TabVendita, QStringLiteral("Listino Vendita"));
    PageControl1->addTab(TabAvanzate, QStringLiteral("Avanzate"));
    BuildSatelliti();
    layout->addWidget(PageControl1, 1);
    // Connected once the pages are in place. QTabWidget emits currentChanged when its first page
    // is added, and PageControl1Change would then run on a form still being built.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFArticoli::PageControl1Change);

    BitBtnConferma = new QPushButton(QStringLiteral("&Conferma"), this);
    BitBtnConferma->setDefault(true);
    BitBtnAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
    BitBtnTrova = new QPushButton(QStringLiteral("&Trova..."), this);
    BitBtnAvanti = new QPushButton(QStringLiteral("A&vanti"), this);
    BitBtnIndietro = new QPushButton(QStringLiteral("&Indietro"), this);
    layout->addLayout(ui::ButtonRow(
        {BitBtnConferma, BitBtnAnnulla, BitBtnTrova, BitBtnAvanti, BitBtnIndietro}, Qt::AlignCenter));
    connect(BitBtnConferma, &QPushButton::clicked, this, &TFArticoli::ConfermaClick);
    connect(BitBtnAnnulla, &QPushButton::clicked, this, &TFArticoli::AnnullaClick);
    connect(BitBtnTrova, &QPushButton::clicked, this, &TFArticoli::TrovaClick);
    // The satellite pages ("Immagine", "Logistica", "Annotazioni") are in the cycle too.
    connect(BitBtnAvanti, &QPushButton::clicked, this, [this] {
        // The remainder brings the last page back to the first: with 7 pages, index 6 gives (6 +
        // 1) % 7 = 0. Using count() keeps this right when pages are added.
        PageControl1->setCurrentIndex((PageControl1->currentIndex() + 1) % PageControl1->count());
    });
    connect(BitBtnIndietro, &QPushButton::clicked, this, [this] {
        const int count = PageControl1->count();
        // count is added before subtracting because in C++ the remainder of a negative number is
        // negative: -1 % 7 is -1, which is no page. From index 0 of 7 pages the sum gives (0 + 7 -
        // 1) % 7 = 6, the last one.
        PageControl1->setCurrentIndex((PageControl1->currentIndex() + count - 1) % count);
    });
    ui::SetCancelButton(this, BitBtnEsci);

    // Keys of the form beyond the editor's pop-up: F2 the sale prices, F10 confirms.
    auto *listino = new QAction(QStringLiteral("Listino Vendita"), this);
    listino->setShortcut(QKeySequence(Qt::Key_F2));
    listino->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(listino, &QAction::triggered, this, [this] { PageControl1->setCurrentWidget(TabVendita); });
    m_editor->PopupMenu()->addAction(listino);
    // Added to the form as well as to the pop-up: a shortcut with this context works while the
    // focus is in the widget that holds the action or in one of its children, so the form has to
    // hold it for F2 to work from every page.
    addAction(listino);
    auto *conferma = new QAction(QStringLiteral("Conferma"), this);
    conferma->setShortcut(QKeySequence(Qt::Key_F10));
    conferma->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(conferma, &QAction::triggered, this, &TFArticoli::ConfermaClick);
    addAction(conferma);

    // Tab leaves the lists for the field the user types next: the price panels' first edit, and
    // the order of the articles under "Avanzate".
    const std::pair<ui::DBGrid *, QWidget *> uscite[] = {
        {DBGrid1, DBEditIdFor}, {DBGrid2, DBEditListino}, {DBGrid3, ComboOrdina}};
    for (const auto &[grid, next] : uscite) {
        // The options are taken, changed in the Tab behaviour alone and set again, so whatever
        // else was chosen for the grid is kept. Only the widget reached going forward is named.
        ui::GridOptions options = grid->Options();
        options.tab = ui::GridOptions::Tab::Leave;
        grid->SetOptions(options);
        grid->SetTabNeighbours(nullptr, next);
    }
    BuildComandi();
}

// --- Creation -------------------------------------------------------------------------------------

TFArticoli::TFArticoli(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FArticoli"));
    // Closing the form deletes it, so it must be created with new, and a pointer kept by a caller
    // is no longer valid once the form has been closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    // The currency combos of the purchase and sale pages take their items from this shared list.
    TDati::OpenShared(Dati->Divise);
    Archivio = new ArchivioArticoli(this);
    // The same objects as the archive's, not copies: what the controls write into them is what the
    // archive later confirms or rolls back.
    Table1 = Archivio->Table1;
    Table2 = Archivio->Table2;
    Table3 = Archivio->Table3;
    // The sub-families of one department, for the combo on the first page. The department is a
    // parameter that does not follow Table1 by itself, so the query is opened below for the first
    // article and reopened at each change of record.
    Query1 = new db::Query(Dati->Database2, this);
    Query1->SetSQL(QStringList{QStringLiteral("select * from subfamiglie"),
                               QStringLiteral("where cod_rep=:Cod_Rep"),
                               QStringLiteral("order by subfamiglia")});
    // Has to exist before BuildUi, which attaches the grids to it, places its navigator and adds
    // to its pop-up menu.
    m_editor = new masterdata::RecordEditor(this, Table1);
    m_editor->Print = [this] { StampaClick(); };
    m_editor->Find = [this] { TrovaClick(); };
    m_editor->Action(masterdata::RecordEditor::MenuItem::Trova)->setVisible(true);
    // The editor's own confirm and cancel are replaced by the form's, so that its menu and keys
    // take the same path as the buttons and settle all the tables together, not just the one being
    // followed.
    m_editor->OwnConferma = [this] { return ConfermaClick(); };
    m_editor->OwnAnnulla = [this] { AnnullaClick(); };
    // Runs before each navigator action. False means the move has been made here, through the
    // picker's list, and the editor must not make its own as well. MuoviRicerca answers false when
    // there is no picker or its list is empty, and the normal move on Table1 then goes ahead.
    m_editor->BeforeAction = [this](ui::NavButton button) {
        ApplicaBloccoCodice();
        // Opened by the picker: prior and next walk the picker's result on "Anagrafica".
        if ((button == ui::NavButton::Prior || button == ui::NavButton::Next) &&
            PageControl1->currentWidget() == TabAnagrafica && MuoviRicerca(button == ui::NavButton::Next))
            return false;
        return true;
    };
    connect(m_editor->Navigator(), &ui::DBNavigator::Clicked, this, [this](ui::NavButton button) {
        if (button != ui::NavButton::Insert) return;
        // The technical and equivalent rows are typed in their own grid, not in the article's
        // code on a page out of sight.
        QWidget *pagina = PageControl1->currentWidget();
        if (pagina == TabTecnici || pagina == TabEquivalenti) {
            (pagina == TabTecnici ? GridTecnici : GridEquivalenti)->setFocus();
            return;
        }
        // BeforeAction applied the code lock while the table was not yet inserting, so it is
        // lifted here to let a new article be given its code.
        DBEditCodice->setReadOnly(false);
        QWidget *first = PageControl1->currentWidget() == TabAcquisto  ? static_cast<QWidget *>(DBEditIdFor)
                         : PageControl1->currentWidget() == TabVendita ? static_cast<QWidget *>(DBEditListino)
                                                                       : static_cast<QWidget *>(DBEditCodice);
        first->setFocus();
    });
    BuildUi();
    // The order counts: the formats are set on the fields of tables already opened, and the
    // sub-families need the department of the current article. One block holds it all, so a
    // failure in Apri skips the steps that depend on it.
    ui::Guarded([this] {
        Archivio->Apri();
        ImpostaFormati();
        Query1->ParamByName(QStringLiteral("Cod_Rep"))
            .SetValue(Table1->FieldByName(QStringLiteral("COD_REP")).Value());
        Query1->Open();
    });
    connect(Table1, &db::Dataset::CurrentChanged, this, [this] {
        // While a row is being inserted the icons and the sub-family list are left as they stand;
        // they are brought up to date at the next change of record.
        if (Table1->State() == db::DataSetState::Insert) return;
        AggiornaIcone();
        ui::Guarded([this] {
            Query1->Close();
            Query1->ParamByName(QStringLiteral("Cod_Rep"))
                .SetValue(Table1->FieldByName(QStringLiteral("COD_REP")).Value());
            Query1->Open();
        });
    });
    connect(Table2, &db::Dataset::CurrentChanged, this,
            [this] { ui::Guarded([this] { DBGrid1->setToolTip(Archivio->DescrizioneSupporto()); }); });
    const QScreen *screen = QGuiApplication::primaryScreen();
    resize(900, 640);
    // rect() starts at 0,0, so taking its centre from the screen's gives the top left corner. The
    // resize has to come before. On an available area of 1920 x 1040 at the origin the centre is
    // (959, 519), that of the 900 x 640 form (449, 319), and the form goes to (510, 200).
    if (screen != nullptr) move(screen->availableGeometry().center() - rect().center());
    FArticoli = this;
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFArticoli::~TFArticoli()
{
    // Cleared only when it still points here: a form opened later may have taken the pointer, and
    // closing this one must not lose it.
    if (FArticoli == this) FArticoli = nullptr;
}

void TFArticoli::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends this event at every showing, also when the window comes back from being minimised.
    // The steps below belong to the first one: repeated, they would send the user back to the
    // first page and reload the article over edits under way.
    if (m_shown) return;
    m_shown = true;
    ApplicaBloccoCodice();
    PageControl1->setCurrentWidget(TabAnagrafica);
    DBEditCodice->setFocus();
    // A fresh transaction, where the caller located the article.
    const int codArt = Table1->IsEmpty() ? 0 : Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    ui::Guarded([&] { Archivio->Ricarica(codArt); });
    AggiornaIcone();
}

void TFArticoli::closeEvent(QCloseEvent *event)
{
    // Esci must run once for each form. EsciClick sets the flag and calls it before closing, while
    // the window's own close button arrives here with the flag still false. The flag is set before
    // the call, so a failure does not lead to a second attempt.
    if (!m_exited) {
        m_exited = true;
        ui::Guarded([this] { Archivio->Esci(); });
    }
    QDialog::closeEvent(event);
}

void TFArticoli::Posiziona(int codArt)
{
    // Meant to be called before the first showing, which reloads the archive on whatever article
    // is current at that moment.
    ui::Guarded([&] { Table1->Locate(QStringLiteral("COD_ART"), codArt); });
}

void TFArticoli::Nuovo()
{
    // The page comes first for two reasons: changing it makes the editor follow Table1, so the
    // insertion creates an article and not a price row, and the handler of the Insert button
    // chooses the field to focus from the page in front.
    PageControl1->setCurrentWidget(TabAnagrafica);
    m_editor->Navigator()->BtnClick(ui::NavButton::Insert);
}

// The purchase prices show the decimals of the purchase-order model (the price decimals when it
// has none); the other amounts the company's formats.
void TFArticoli::ImpostaFormati()
{
    TDati::RefreshQuery(Dati->Modelli);
    int decimali = Dati->Modelli
                       ->Lookup(QStringLiteral("CODICE"), app::Setting(QStringLiteral("MODELLOORD")),
                                QStringLiteral("CIFREDECIMALI"))
                       .toInt();
    // A model that states 0 decimals counts as one without a value: with DecimaliPrezzo at 3, its
    // costs show 3 decimals.
    if (decimali == 0) decimali = app::SettingInteger(QStringLiteral("DecimaliPrezzo"));
    for (const char *campo : {"PREZZOIE", "PREZZOIC", "FINITO"})
        TDati::Display3(Table2->FieldByName(QLatin1String(campo)), decimali);
    for (const char *campo : {"SCONTOSOLDIIE", "SCONTOSOLDIIC", "PREZZOPOS"})
        Dati->Display(Table2->FieldByName(QLatin1String(campo)));
    for (const char *campo : {"PREZZOIE", "PREZZOIC", "FINITO"})
        Dati->Display2(Table3->FieldByName(QLatin1String(campo)), QString());
    for (const char *campo : {"VALOREIE", "VALOREIC", "PREMIO"})
        Dati->Display(Table3->FieldByName(QLatin1String(campo)));
    // The warehouse locations show two digits.
    for (const char *set : {"P_", "S1_", "S2_", "S3_"})
        for (const char *campo : {"CORRIDOIO", "CAMPO", "PIANO"})
            Table1->FieldByName(QLatin1String(set) + QLatin1String(campo))
                .SetDisplayFormat(QStringLiteral("00"));
}

// --- State --------------------------------------------------------------------------------------------

void TFArticoli::ApplicaBloccoCodice()
{
    // The lock depends on the setting and on the state of Table1: with BLOCCACODICE on, the code
    // of an existing article is read-only and that of a new one is not. Since the state changes as
    // the user works, this is called again at each page change, before navigator actions and after
    // a confirmation or a cancellation.
    const bool nuovo = Table1->State() == db::DataSetState::Insert;
    DBEditCodice->setReadOnly(app::SettingYes(QStringLiteral("BLOCCACODICE")) && !nuovo);
}

void TFArticoli::AggiornaIcone()
{
    // An empty table has no record to read the fields from, so the icons are hidden and the method
    // stops here.
    if (Table1->IsEmpty()) {
        for (QLabel *icona : {ImageLock, ImageFoto, ImageNote})
            icona->hide();
        return;
    }
    ImageLock->setVisible(Table1->FieldByName(QStringLiteral("BLINDATO")).IsYes());
    ImageFoto->setVisible(!Table1->FieldByName(QStringLiteral("FOTO")).AsString().isEmpty());
    ImageNote->setVisible(!Table1->FieldByName(QStringLiteral("NOTE")).AsString().isEmpty());
}

// Decides what the navigator, the settling of edits before printing and the return from a
// confirmation or cancellation act on. A page not named here works on the article itself, so a new
// page with rows of its own needs a line in this method.
db::Dataset *TFArticoli::DatasetPagina() const
{
    if (PageControl1->currentWidget() == TabTecnici) return Board;
    if (PageControl1->currentWidget() == TabEquivalenti) return Equivalenti;
    if (PageControl1->currentWidget() == TabAcquisto) return Table2;
    if (PageControl1->currentWidget() == TabVendita) return Table3;
    return Table1;
}

void TFArticoli::PageControl1Change()
{
    ApplicaBloccoCodice();
    QWidget *pagina = PageControl1->currentWidget();
    if (pagina == TabImmagine) VisualizzaFoto();
    // Board and Equivalenti are opened the first time their page comes to the front and stay open
    // afterwards, so a user who never goes there does not wait for them. The formats of the notes
    // page are read again at each visit.
    if (pagina == TabTecnici || pagina == TabEquivalenti || pagina == TabAnnotazioni)
        ui::Guarded([&] {
            if (pagina == TabTecnici) {
                TDati::OpenShared(Dati->ProdFiniti);
                if (!Board->Active()) Board->Open();
            } else if (pagina == TabEquivalenti) {
                if (!Equivalenti->Active()) Equivalenti->Open();
            } else {
                TDati::RefreshQuery(Formati);
                PannelloLocandina->setVisible(!Formati->IsEmpty());
                // Emptied before filling, because this runs at each visit and the items would
                // otherwise be repeated.
                ComboFormato->clear();
                for (Formati->First(); !Formati->Eof(); Formati->Next())
                    ComboFormato->addItem(Formati->FieldByName(QStringLiteral("TIPO")).AsString());
            }
        });
    // Comes after the openings above, so that the editor is given a dataset that is already open.
    m_editor->FollowDataset(DatasetPagina());
    DBGrid3->setVisible(PageControl1->currentWidget() == TabAvanzate);
}

// Works in two passes. The first has each dataset under edit take in what its controls hold; the
// second posts the technical and equivalent rows. A value refused in the first pass therefore
// stops everything before any row is posted. Callers must not go on to the archive after a false.
bool TFArticoli::ScriviPendenti()
{
    for (db::Dataset *ds : {static_cast<db::Dataset *>(Table1), static_cast<db::Dataset *>(Table2),
                            static_cast<db::Dataset *>(Table3), static_cast<db::Dataset *>(Board),
                            static_cast<db::Dataset *>(Equivalenti)})
        if (Editing(ds) && !ui::UpdateRecord(*ds)) return false;
    // The archive posts the article and its code and sale rows; the technical and equivalent rows
    // are posted here, into the transaction that the archive then commits.
    for (db::Dataset *riga : {static_cast<db::Dataset *>(Board), static_cast<db::Dataset *>(Equivalenti)})
        if (Editing(riga) && !ui::Guarded([riga] { riga->Post(); })) return false;
    return true;
}

// --- Commands -----------------------------------------------------------------------------------------

bool TFArticoli::ConfermaClick()
{
    if (!ScriviPendenti()) return false;
    // Starts as Confermato so that an error inside Conferma, which leaves it unassigned, passes
    // through the switch without naming a missing field. The false in `fatto` then carries the
    // failure to the caller and keeps DopoConferma from running.
    ArchivioArticoli::Esito esito = ArchivioArticoli::Esito::Confermato;
    ui::BusyCursor busy;
    const bool fatto = ui::Guarded([&] { esito = Archivio->Conferma(); });
    // Restored before the switch, whose messages wait for the user and should not do so under a
    // busy cursor.
    busy.Restore();
    m_editor->FollowDataset(DatasetPagina());
    ApplicaBloccoCodice();
    // Each refusal leads the user to the page and field that lack the value, and returns false so
    // that a caller such as TrovaClick stops there with the edits still open.
    switch (esito) {
    case ArchivioArticoli::Esito::SenzaDescrizione:
        ui::MessageDlg(masterdata::kDescrizioneMancante, ui::DialogType::Warning, ui::mbOk);
        PageControl1->setCurrentWidget(TabAnagrafica);
        DBEditDescrizione->setFocus();
        return false;
    case ArchivioArticoli::Esito::SenzaReparto:
        ui::MessageDlg(masterdata::kRepartoMancante, ui::DialogType::Warning, ui::mbOk);
        PageControl1->setCurrentWidget(TabAnagrafica);
        DBLookupReparto->setFocus();
        // The list is opened once the combo's window is active again, after the message has
        // closed; opened straight away it could lose the focus and shut. The pointer is copied
        // into the lambda, which runs later.
        ui::OnceActive(DBLookupReparto, [box = DBLookupReparto] { box->showPopup(); });
        return false;
    case ArchivioArticoli::Esito::SenzaCodice:
        ui::ShowMissingField(*this, QStringLiteral("ID_ART"), Table1);
        return false;
    case ArchivioArticoli::Esito::SenzaFornitore:
        PageControl1->setCurrentWidget(TabAcquisto);
        DBLookupFornitore->setFocus();
        ui::MessageDlg(masterdata::kFornitoreMancante, ui::DialogType::Warning, ui::mbOk);
        return false;
    case ArchivioArticoli::Esito::Confermato:
        break;
    }
    AggiornaIcone();
    // Runs only after a confirmation that went through; the callback is optional, hence the test.
    if (fatto && DopoConferma) DopoConferma();
    return fatto;
}

void TFArticoli::AnnullaClick()
{
    // The technical and equivalent rows are not among those the archive handles, so their open
    // edits are dropped here, ahead of its rollback. Everything is in one block: if the rollback
    // fails, the rows are not read again.
    ui::Guarded([this] {
        for (db::Dataset *riga : {static_cast<db::Dataset *>(Board), static_cast<db::Dataset *>(Equivalenti)})
            if (Editing(riga)) riga->Cancel();
        Archivio->Annulla();
        // What these rows posted went with the rollback.
        for (db::Dataset *riga : {static_cast<db::Dataset *>(Board), static_cast<db::Dataset *>(Equivalenti)})
            if (riga != nullptr && riga->Active()) riga->Refresh();
    });
    m_editor->FollowDataset(DatasetPagina());
    ApplicaBloccoCodice();
    AggiornaIcone();
}

void TFArticoli::TrovaClick()
{
    // Edits not confirmed are settled first: the search ends the transaction.
    for (db::Dataset *ds : {static_cast<db::Dataset *>(Table3), static_cast<db::Dataset *>(Table2),
                            static_cast<db::Dataset *>(Table1)}) {
        if (!Editing(ds)) continue;
        switch (ui::MessageDlg(masterdata::kConfermaVariazioni, ui::DialogType::Warning, ui::mbYesNoCancel)) {
        case ui::mrYes:
            // A confirmation that was refused ends the search before it starts, leaving the user
            // on the field to correct.
            if (!ConfermaClick()) return;
            break;
        case ui::mrNo:
            AnnullaClick();
            break;
        // Cancel, or the message closed in some other way, gives up the search and leaves the
        // edits open.
        default:
            return;
        }
        // Leaves the loop, where the breaks above leave only the switch. One answer is enough,
        // because ConfermaClick and AnnullaClick settle all three tables; going on could ask the
        // same question again.
        break;
    }
    int codArt = 0;
    {
        // The block limits the life of the picker: its choice is copied out, and the picker is
        // gone before the archive reloads.
        TRArticoli picker(this);
        ui::ShowModal(&picker);
        codArt = picker.CodArtScelto();
    }
    // Done whatever the outcome of the search, since the transaction in which the tables were read
    // has ended.
    ui::Guarded([&] { Archivio->Ricarica(codArt); });
    AggiornaIcone();
}

void TFArticoli::EsciClick()
{
    m_exited = true;
    ui::Guarded([this] { Archivio->Esci(); });
    // The parent is a picker only when the form was opened from one. It receives the article and
    // the purchase code the user ended on. They are read after Esci, so that call must leave
    // Table1 and Table2 readable.
    if (auto *picker = qobject_cast<TRArticoli *>(parent())) {
        if (!Table1->IsEmpty()) {
            // The two codes are set together: an article without purchase rows gives 0 for the
            // second, which replaces any code chosen earlier.
            picker->SetCodArtScelto(Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger());
            picker->SetCodAltScelto(
                Table2->IsEmpty() ? 0 : Table2->FieldByName(QStringLiteral("COD_ALT")).AsInteger());
        }
        // A new article made from the picker is the picker's result.
        if (picker->NuovoArticolo) picker->accept();
    }
    close();
}

void TFArticoli::StampaClick()
{
    // The edits of the page in front are settled before printing; when the user or a refused value
    // stops that, nothing is printed.
    if (!m_editor->Leave(DatasetPagina())) return;
    ui::Guarded([this] { printing::StampaReport(this, 14); });
}

void TFArticoli::DistintaClick()
{
    // The test for an empty table comes first and keeps the field from being read without a
    // record. Only the exact text "Si" opens the bill of materials; "No" and a field never filled
    // in both lead to the message.
    if (Table1->IsEmpty() ||
        Table1->FieldByName(QStringLiteral("DISTINTA")).AsString() != QStringLiteral("Si")) {
        ui::MessageDlg(kNessunaDistinta, ui::DialogType::Warning, ui::mbOk);
        return;
    }
    masterdata::ApriDistinta(this, Table1->FieldByName(QStringLiteral("COD_ART")).AsInteger());
}

// Serves both mark-up boxes: `ultimo` chooses the cost the percentage is applied to, PULTIMO when
// true and PLIFO when false. When the archive fails the box keeps its text and the focus is not
// moved.
void TFArticoli::RicaricoUscita(QLineEdit *box, bool ultimo)
{
    // The field's own rule has refused a text that does not read.
    const TypedNumber letto = ReadTypedNumber(box->text(), NumberLimits::Decimal(), QString());
    // Leaving a box also ends its editing when nothing was typed, and that must not touch the
    // price.
    if (letto.empty || letto.Refused()) return;
    const double percentuale = letto.value;
    const double costo =
        Table3->FieldByName(ultimo ? QStringLiteral("PULTIMO") : QStringLiteral("PLIFO")).AsFloat();
    if (!ui::Guarded([&] { Archivio->Ricarico(costo, percentuale); })) return;
    // Emptied before the focus moves: losing the focus can emit editingFinished once more, and the
    // empty text then stops at the test above instead of applying the mark-up twice.
    box->clear();
    DBEditPrezzoIE->setFocus();
}

bool TFArticoli::MuoviRicerca(bool avanti)
{
    // Null when something other than a picker opened the form; the caller then makes the editor's
    // normal move.
    auto *picker = qobject_cast<TRArticoli *>(parent());
    if (picker == nullptr) return false;
    // The picker has two result lists; Query3 takes precedence whenever it is open.
    db::Query *lista = picker->Query3->Active() ? picker->Query3 : picker->Query1;
    // The catalogue rows carry no article: the form's own move is made.
    if (!lista->Active() || lista->IsEmpty()) return false;
    ui::Guarded([&] {
        avanti ? lista->Next() : lista->Prior();
        Archivio->Ricarica(lista->FieldByName(QStringLiteral("COD_ART")).AsInteger());
    });
    // True also when Guarded met an error: the picker's list is in charge of the move, and letting
    // the editor move Table1 as well would take the two out of step.
    return true;
}

// --- Main window commands -------------------------------------------------------------------------

namespace masterdata {

void RegisterArticleForms()
{
    app::CommandRegistry &registry = app::CommandRegistry::Instance();
    app::FormCommand articoli;
    // The form is handed over and not kept here; it deletes itself when closed.
    articoli.create = [](QWidget *owner) -> QWidget * { return new TFArticoli(owner); };
    registry.Register(app::Command::Articoli, articoli);
}

// The article is located before show, because the first showing reloads whatever article is
// current. The pointer returned is for use while the form is open, and the caller must not delete
// it after closing.
QWidget *ApriArticolo(QWidget *owner, int codArt)
{
    auto *form = new TFArticoli(owner);
    form->Posiziona(codArt);
    form->show();
    return form;
}

} // namespace masterdata
