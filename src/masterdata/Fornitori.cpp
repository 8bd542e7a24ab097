/*
 * Builds the supplier window on top of the shared subject form, which provides the table, the
 * record page, the grid and the confirm logic. The constructor opens lookup tables, describes the
 * fields of FORNITORI and then builds the controls, all bound to that one dataset. Handlers for
 * clearing, town lookup and refresh come after that, because they need the finished controls. When
 * the current record changes, RecordChanged decides whether the notes button shows; the notes tab
 * edits the same record and saves it through the form's ordinary confirm.
 */
#include "masterdata/Fornitori.h"

#include "app/Aggancio.h"
#include "app/Aperture.h"
#include "app/Dati.h"
#include "app/NumeroListino.h"
#include "masterdata/RecordEditor.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TabOrder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Points at the window built last, or is null when that one has been destroyed. The window does
// not belong to this pointer, so test it for null before use.
TFFornitori *FFornitori = nullptr;

const QStringList &TFFornitori::Tracciati()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The combo receives these strings alone, with no separate codes beside them.
    static const QStringList layouts = {
        QStringLiteral("Agritech"), QStringLiteral("Bonduell"), QStringLiteral("Diretto"),
        QStringLiteral("Emmi"),     QStringLiteral("Fini"),     QStringLiteral("Gelma"),
        QStringLiteral("Gis"),      QStringLiteral("Lettore"),  QStringLiteral("Milkon"),
        QStringLiteral("Plada"),    QStringLiteral("Ramu"),     QStringLiteral("Regnoli"),
        QStringLiteral("Sony"),     QStringLiteral("Standard"), QStringLiteral("Stuffer"),
        QStringLiteral("Unilever"), QStringLiteral("Valsoia")};
    return layouts;
}

// Runs once, from the constructor, after the field rules are set. Several controls are made before
// the rows are laid out, so creation order differs from screen order; the constructor corrects the
// Tab order at its end.
void TFFornitori::BuildUi()
{
    QWidget *page = RecordPage();
    QGridLayout *grid = RecordLayout();
    PageControl1->addTab(page, QStringLiteral(" Anagrafica "));
    // A maxLength of 0 means that no limit is set here: NOMINATIVO stops at 30 characters, while
    // CITTA gets no limit from this helper.
    auto edit = [&](const QString &field, int maxLength = 0) {
        auto *box = new ui::DBEdit(Fornitori, field, page);
        if (maxLength > 0) box->setMaxLength(maxLength);
        return box;
    };
    // `field` is the supplier's column and `key` the column of `list` that it is matched with,
    // while `shown` is what the user reads. The two columns may have different names: COD_MAG is
    // matched with NUM_MAG, and the user sees MAGAZZINO.
    auto lookup = [&](const QString &field, db::Dataset *list, const QString &key, const QString &shown) {
        auto *box = new ui::DBLookupCombo(page);
        box->SetField(Fornitori, field);
        box->SetList(list, key, shown);
        return box;
    };
    DBEdit1 = edit(QStringLiteral("ID_CLI"));
    DBEdit2 = edit(QStringLiteral("NOMINATIVO"), 30);
    Citta = edit(QStringLiteral("CITTA"));
    PartitaIva = edit(QStringLiteral("PART_IVA"));
    Gruppo = lookup(QStringLiteral("COD_POS"), Dati->Posizioni, QStringLiteral("COD_POS"),
                    QStringLiteral("POSIZIONE"));
    // The supplier's CIRCOLARITA holds a customer code: it is matched with COD_CLI in the
    // customers table and displayed as that customer's name.
    Circolarita = lookup(QStringLiteral("CIRCOLARITA"), Dati->Clienti, QStringLiteral("COD_CLI"),
                         QStringLiteral("NOMINATIVO"));
    Divisa = lookup(QStringLiteral("DIVISA"), Dati->Divise, QStringLiteral("DIV"), QStringLiteral("DIV"));
    TipoTracciato = new ui::DBComboBox(page);
    TipoTracciato->SetField(Fornitori, QStringLiteral("TIPOORDINE"));
    TipoTracciato->SetItems(Tracciati());
    auto *dataVar = edit(QStringLiteral("DATA_VAR"));
    auto *ultList = edit(QStringLiteral("ULT_LIST"));
    // Both variation dates are display only; the user can read them here but not type over them.
    dataVar->setEnabled(false);
    ultList->setEnabled(false);
    Note = new QToolButton(page);
    Note->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    Note->setToolTip(QStringLiteral("Informazioni"));
    Note->setAutoRaise(true);
    connect(Note, &QToolButton::clicked, this, &TFFornitori::MostraNote);

    int row = 0;
    // Places one row of two labelled fields, with the labels in columns 0 and 2. A null
    // `rightField` leaves the right half empty. The counter is captured by reference, so each call
    // moves on to the next row and the order of the calls is the order on screen.
    auto pair = [&](const QString &left, QWidget *leftField, const QString &right, QWidget *rightField) {
        ui::AddLabelled(grid, row, 0, left, leftField);
        if (rightField != nullptr) ui::AddLabelled(grid, row, 2, right, rightField);
        ++row;
    };
    pair(QStringLiteral("Codice"), DBEdit1, QString(), Note);
    pair(QStringLiteral("Nominativo"), DBEdit2, QStringLiteral("Aggiuntiva"),
         edit(QStringLiteral("AGGIUNTIVA")));
    pair(QStringLiteral("Indirizzo"), edit(QStringLiteral("INDIRIZZO"), 40), QStringLiteral("Cap"),
         edit(QStringLiteral("CAP")));
    pair(QStringLiteral("Città"), Citta, QStringLiteral("Prov"), edit(QStringLiteral("PROV")));
    pair(QStringLiteral("Codice Fiscale"), edit(QStringLiteral("COD_FISC")), QStringLiteral("Partita Iva"),
         PartitaIva);
    Magazzino = lookup(QStringLiteral("COD_MAG"), Dati->Depositi, QStringLiteral("NUM_MAG"),
                       QStringLiteral("MAGAZZINO"));
    pair(QStringLiteral("Gruppo"), Gruppo, QStringLiteral("Magazzino Riferimento"), Magazzino);
    // Pagamento is assigned inside the argument list because the constructor needs the pointer
    // later, for RefreshOnEnter; the agent combo beside it is not kept in a member.
    pair(QStringLiteral("Agente"),
         lookup(QStringLiteral("COD_AGE"), Dati->Agenti, QStringLiteral("COD_CLI"),
                QStringLiteral("NOMINATIVO")),
         QStringLiteral("Causale Pagamento"),
         Pagamento = lookup(QStringLiteral("COD_PAG"), Dati->Pagamenti, QStringLiteral("COD_PAG"),
                            QStringLiteral("PAGAMENTO")));
    pair(QStringLiteral("Estremi"), edit(QStringLiteral("ESTREMI"), 15), QStringLiteral("Listino"),
         edit(QStringLiteral("LISTINO")));
    pair(QStringLiteral("Telefono"), edit(QStringLiteral("TELEFONO")), QStringLiteral("Cellulare"),
         edit(QStringLiteral("CELLULARE")));
    pair(QStringLiteral("Fax"), edit(QStringLiteral("FAX")), QStringLiteral("Divisa"), Divisa);
    pair(QStringLiteral("Ordine Minimo"), edit(QStringLiteral("ORDINEMINIMO")), QStringLiteral("Circolarità"),
         Circolarita);
    pair(QStringLiteral("Coordinate Bancarie"), edit(QStringLiteral("IBAN"), 27),
         QStringLiteral("Indirizzo di Posta Elettronica"), edit(QStringLiteral("POSTAELETTRONICA")));
    pair(QStringLiteral("Tipo Tracciato"), TipoTracciato, QStringLiteral("Nome File e Posizione"),
         edit(QStringLiteral("PATHORDINE"), 30));
    pair(QStringLiteral("Variaz.Anag."), dataVar, QStringLiteral("Variaz.Listino"), ultList);
    // The captions are plain char literals, hence the UTF-8 conversion. The fourteen pairs above
    // fill rows 0 to 13, so these four boxes take rows 14 to 17, each spanning all four columns.
    for (const auto &[caption, field] :
         {std::pair{"Gestione inevasi", "MANTIENIORDINE"},
          std::pair{"Crea file ordini inoltrati", "CREAORDINE"},
          std::pair{"Non modificare il listino acquisto dopo la registrazione dei documenti",
                    "AGGIORNAPREZZI"},
          std::pair{"Stampa prezzi nei documenti di trasporto", "STAMPAPREZZI"}})
        grid->addWidget(new ui::DBCheckBox(QString::fromUtf8(caption), Fornitori, QLatin1String(field), page),
                        row++, 0, 1, 4);
    // After the loop `row` is 18, an empty row that takes the spare height and keeps the fields
    // together at the top.
    grid->setRowStretch(row, 1);

    // The notes panel.
    PaginaNote = new QWidget(PageControl1);
    // This page is bound to the same dataset as the first tab, so it follows the current supplier
    // without any code of its own. The name at the top tells the user whose notes these are, and
    // the memo takes the remaining height.
    auto *notes = new QVBoxLayout(PaginaNote);
    notes->addWidget(new ui::DBText(Fornitori, QStringLiteral("NOMINATIVO"), PaginaNote));
    Informazioni = new ui::DBMemo(Fornitori, QStringLiteral("INFORMAZIONI"), PaginaNote);
    notes->addWidget(Informazioni, 1);
    Salva = new QPushButton(QStringLiteral("Salva"), PaginaNote);
    // Without this, Enter pressed in a dialog could trigger the button just because it has the
    // focus or comes next.
    Salva->setAutoDefault(false);
    notes->addLayout(ui::ButtonRow({Salva}));
    connect(Salva, &QPushButton::clicked, this, &TFFornitori::SalvaClick);
    PageControl1->addTab(PaginaNote, QStringLiteral("Informazioni"));

    DBGrid1->SetColumns({{QStringLiteral("ID_CLI"), QStringLiteral("Codice")},
                         {QStringLiteral("NOMINATIVO"), QStringLiteral("Ragione Sociale")},
                         {QStringLiteral("AGGIUNTIVA"), QStringLiteral("Ragione Aggiuntiva")},
                         {QStringLiteral("INDIRIZZO"), QString()},
                         {QStringLiteral("CAP"), QString()},
                         {QStringLiteral("CITTA"), QString()},
                         {QStringLiteral("PROV"), QString()}});
    // The ledger, due dates, documents, orders and the catalogue import are windows of later
    // folders.
    connect(AddAdvancedButton(QStringLiteral("&Condizioni"), true), &QPushButton::clicked, this,
            &TFFornitori::CondizioniClick);
    AddSubjectWindowButtons(QStringLiteral("Fornitori"), QStringLiteral("&Ordini"));
    // The hook is tested once, while the window is being built. It must therefore be installed
    // before the window is created; setting it later does not change the value passed here.
    app::Aggancia(AddAdvancedButton(QStringLiteral("&Importa")), bool(app::Aperture::ImportaCatalogo), this,
                  [this] {
                      ui::Guarded([this] { app::Aperture::ImportaCatalogo(this); });
                      // Also after a failure: the suppliers again, in a new transaction.
                      masterdata::EditingSession(*Dati->Database2).Annulla({Fornitori});
                  });
    QPushButton *informazioni = AddAdvancedButton(QStringLiteral("Informazioni"), true);
    connect(informazioni, &QPushButton::clicked, this, &TFFornitori::MostraNote);
}

// The base class is constructed first, so Tabella() already has a table to return. Fornitori is
// only a second name for that table, not another dataset. The steps in the body depend on their
// order: field rules, then controls, then the handlers attached to those controls.
TFFornitori::TFFornitori(QWidget *owner)
    : TFSoggetto(owner, masterdata::Registro::Fornitori, QStringLiteral("FORNITORI"),
                 QStringLiteral("Anagrafica Fornitori"), 12),
      Fornitori(Tabella())
{
    // These tables feed the combos made in BuildUi, so they are opened before it runs. The casts
    // give the braced list a single element type, which the loop needs in order to compile.
    for (db::Dataset *shared :
         {static_cast<db::Dataset *>(Dati->Agenti), static_cast<db::Dataset *>(Dati->Pagamenti),
          static_cast<db::Dataset *>(Dati->Depositi), static_cast<db::Dataset *>(Dati->Clienti),
          static_cast<db::Dataset *>(Dati->Divise)})
        TDati::OpenShared(shared);
    Fornitori->SetIndexFieldNames(QStringLiteral("NOMINATIVO"));
    // A required field left empty is named by its caption, as the user sees it.
    Fornitori->AddField(QStringLiteral("ID_CLI")).SetRequired(true).SetDisplayLabel(QStringLiteral("Codice"));
    app::RegolaListino(Fornitori->AddField(QStringLiteral("LISTINO")));
    Fornitori->AddField(QStringLiteral("NOMINATIVO"))
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Nominativo"));
    // Two formats are needed: 1234.5 is displayed with a thousands separator and two decimals, but
    // edited without the separator, so the user does not have to type around it.
    Fornitori->AddField(QStringLiteral("ORDINEMINIMO"))
        .SetDisplayFormat(QStringLiteral("###,###,##0.00"))
        .SetEditFormat(QStringLiteral("#######0.00"));
    BuildUi();
    masterdata::RecordEditor *editor = Editor();
    editor->SetFocusField(DBEdit1);
    // What stands for "no choice" depends on the column: the two numeric codes go back to 0, while
    // the currency becomes null. TIPOORDINE has its own handler, which works on the record passed
    // to it. Keep each column's convention when adding a combo.
    ZeroOnDelete(Gruppo, QStringLiteral("COD_POS"));
    ZeroOnDelete(Circolarita, QStringLiteral("CIRCOLARITA"));
    NullOnDelete(Divisa, QStringLiteral("DIVISA"));
    Editor()->ClearOnDelete(TipoTracciato, {QStringLiteral("TIPOORDINE")}, [](db::Dataset &record) {
        record.FieldByName(QStringLiteral("TIPOORDINE")).SetValue(QString(QLatin1String("")));
    });
    AttachTown(Citta);
    RefreshOnEnter(Pagamento, Dati->Pagamenti);
    // Comes after the controls and their handlers, so that they exist when the inherited set-up
    // runs. CodCliIniziale starts at 0, and a caller sets it once the constructor has returned.
    FormCreate();
    CodCliIniziale = 0;
    FFornitori = this;
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TFFornitori::~TFFornitori()
{
    // A newer window may have taken over the pointer. If A is opened, then B, and A is closed
    // first, FFornitori must go on pointing at B.
    if (FFornitori == this) FFornitori = nullptr;
}

// Supplies only the wording of the question; the base class decides when to ask it.
QString TFFornitori::DomandaDuplicato() const
{
    return QStringLiteral(
        "Partita Iva e/o Codice Fiscale Fornitore già esistente.Confermi inserimento anagrafica "
        "corrente?");
}

// Shows the notes button only when the current supplier has notes. Notes made of spaces or line
// breaks count as none, because the text is trimmed first. With a closed or empty table, or when
// reading the field fails inside Guarded, `note` keeps its initial false and the button is hidden.
void TFFornitori::RecordChanged()
{
    bool note = false;
    ui::Guarded([&] {
        if (Fornitori->Active() && !Fornitori->IsEmpty())
            note = !Fornitori->FieldByName(QStringLiteral("INFORMAZIONI")).AsString().trimmed().isEmpty();
    });
    Note->setVisible(note);
}

void TFFornitori::MostraNote()
{
    NascondiAvanzate();
    PageControl1->setCurrentWidget(PaginaNote);
}

// Confirms the whole record, not the notes alone: changes pending on the first tab are part of the
// same record and go through the same confirm.
void TFFornitori::SalvaClick()
{
    NascondiAvanzate();
    ConfermaClick();
}
