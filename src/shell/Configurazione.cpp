/*
 * Builds a tabbed settings editor from the table in shell::ConfigFields() plus hand-made controls,
 * and runs it as one editing session on Dati->Database2. The constructor opens the lists, builds
 * the pages and calls FormCreate, which picks the tabs and begins the session; the first show
 * fills the unbound controls through MostraValori. EditSettings keeps the settings and preferences
 * records in edit for the bound controls. Applying posts the records and calls Conferma, while
 * restoring or closing cancels them and calls Scarta. m_shown keeps filling from being stored as
 * input, and m_closing tells closing from restoring.
 */
#include "shell/Configurazione.h"

#include "app/Appearance.h"
#include "app/Dati.h"
#include "app/DisplayFormats.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "masterdata/RecordEditorSession.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldRules.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/NumberFields.h"
#include "platform/ui/SideTabs.h"
#include "platform/ui/TabOrder.h"
#include "platform/ui/WindowPlacement.h"
#include "printing/Imposta.h"
#include "printing/Stampa.h"
#include "shell/ConfigurazioneCampi.h"
#include "shell/ConfigurazioneRegole.h"
#include "shell/Main.h"
#include "shell/PasswordDialog.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace {

// The form of the group of that caption that the field list already made on the page, or a new
// group of that caption at the page's foot: the editor's own controls join their group instead of
// standing in a second box of the same caption.
QFormLayout *GroupForm(QWidget *page, const QString &title)
{
    // Captions are compared without their outer spaces, so " Formato Carattere Dati Fiscali
    // Documento  " finds a box titled without them. A box of the right caption whose layout is not
    // a form is passed over, since the callers need a form to add rows to.
    for (QGroupBox *box : page->findChildren<QGroupBox *>())
        if (box->title().trimmed() == title.trimmed())
            if (auto *form = qobject_cast<QFormLayout *>(box->layout())) return form;
    auto *form = new QFormLayout;
    page->layout()->addWidget(ui::Group(title, form, page));
    return form;
}

// The wheel scrolls a page. Over a box the user has not gone into it scrolls the page instead of
// choosing the box's next value, which the editor would then apply as a setting nobody chose.
class WheelScrollsPage : public QObject {
public:
    WheelScrollsPage(QScrollArea *area, QObject *parent) : QObject(parent), m_area(area) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // False passes the event on to the box, true ends it here. The cast needs the watched
        // object to be a widget, which holds because BuildUi installs the filter on combo boxes
        // and spin boxes alone.
        if (event->type() != QEvent::Wheel || static_cast<QWidget *>(watched)->hasFocus()) return false;
        QCoreApplication::sendEvent(m_area->verticalScrollBar(), event);
        return true;
    }

private:
    QScrollArea *m_area;
};

const QString PictureFilter =
    QStringLiteral("File Grafici (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf);;Tutti (*.*)");

// A null dataset counts as not editing, and so does one that is browsing or closed. PostIfEditing
// and CancelIfEditing lean on this and can be called for a dataset in whatever state. A new row in
// Insert counts as editing as well.
bool Editing(const db::Dataset *dataset)
{
    return dataset != nullptr &&
           (dataset->State() == db::DataSetState::Edit || dataset->State() == db::DataSetState::Insert);
}

void PostIfEditing(db::Dataset *dataset)
{
    if (Editing(dataset)) dataset->Post();
}

void CancelIfEditing(db::Dataset *dataset)
{
    if (Editing(dataset)) dataset->Cancel();
}

// A look-up list of the data module by the name the column table gives.
struct ListSource {
    // Stays null for a list name that listOf does not know; the look-up is then left without a
    // list.
    db::Dataset *dataset = nullptr;
    // The column holding the code, while the next one holds the text to show. Both may be the
    // same, as with TIPO for PROGRESSIVI.
    QString key;
    QString field;
};

// Runs `enter` when the watched control takes the focus and `leave` when it loses it. A box's own
// drop-down list taking the focus is no leaving: the list it shows is the narrowed one.
class FocusWatch : public QObject {
public:
    // The watched control becomes the parent, so the watcher is deleted with it and needs no owner
    // of its own. The callbacks must stay valid for as long as the control lives.
    FocusWatch(QWidget *control, std::function<void()> enter, std::function<void()> leave)
        : QObject(control), m_enter(std::move(enter)), m_leave(std::move(leave))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) m_enter();
        if (event->type() == QEvent::FocusOut && !ToItsOwnList(watched, *static_cast<QFocusEvent *>(event)))
            m_leave();
        // The control still has to handle its focus event itself, so nothing is swallowed here.
        return false;
    }

private:
    // Two signs count as the list taking over: the reason given by the event, or, for a combo box,
    // its view being visible. A control of another kind has only the first sign.
    static bool ToItsOwnList(QObject *watched, const QFocusEvent &event)
    {
        if (event.reason() == Qt::PopupFocusReason) return true;
        const auto *combo = qobject_cast<QComboBox *>(watched);
        return combo != nullptr && combo->view()->isVisible();
    }

    std::function<void()> m_enter, m_leave;
};

// The choice of a colour, as a number stored in a settings column; an edit shows it in that
// colour.
QColor SettingColour(const QString &text)
{
    // The conversion serves as a test that the text is a number. Empty text or a word gives black,
    // while "255" goes on to ColourFromSetting.
    bool number = false;
    text.trimmed().toLongLong(&number);
    return number ? app::ColourFromSetting(text.trimmed()) : QColor(Qt::black);
}

// The colour number of the old system (0x00BBGGRR) for a plain colour.
QString ColourNumber(const QColor &colour)
{
    // Red stays in the low byte, green moves up 8 bits and blue 16: red 255, green 128, blue 0
    // gives 255 + 128 * 256 = 33023, and pure blue gives 16711680.
    return QString::number(colour.red() | colour.green() << 8 | colour.blue() << 16);
}

void PaintText(QWidget *control, const QColor &colour)
{
    // Callers pass what Controllo returns, which is null when the field table made no control for
    // that column.
    if (control == nullptr) return;
    // Both roles are set because an edit draws its text with Text and a label with WindowText;
    // callers pass either kind.
    QPalette palette = control->palette();
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::WindowText, colour);
    control->setPalette(palette);
}

QString FileChosen(const QString &filter)
{
    QString file;
    // An empty result means no file was chosen, and callers then leave the stored path alone.
    return ui::OpenFileName(QString(), filter, file) ? file : QString();
}

} // namespace

// The order matters: the tables and queries must exist before BuildUi binds controls to them, and
// the pages must exist before FormCreate hides tabs and enables fields. The tab order comes last,
// when the controls stand in their final places.
TConfigura::TConfigura(QWidget *owner) : QDialog(owner)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    ui::CentredOnScreen(*this);
    Configurazioni = new db::Table(Dati->Database2, QStringLiteral("PREFERITI"), this);
    Configurazioni->SetIndexFieldNames(QStringLiteral("NOME"));
    ModReg = new db::Table(Dati->Database2, QStringLiteral("MODREG"), this);
    // Each of the three look-up columns shows the SOTTOCONTO text for the code kept in its own
    // SottocontoVoce column, matched on COD_SUB. They are defined before ModReg is opened in
    // FormCreate, and the grid on "Predisposizioni" shows them by these names.
    ModReg->AddLookupField(QStringLiteral("Imponibile"), db::FieldType::String, 30, Dati->Sottoconti,
                           QStringLiteral("SottocontoVoce1"), QStringLiteral("COD_SUB"),
                           QStringLiteral("SOTTOCONTO"));
    ModReg->AddLookupField(QStringLiteral("Iva"), db::FieldType::String, 30, Dati->Sottoconti,
                           QStringLiteral("SottocontoVoce2"), QStringLiteral("COD_SUB"),
                           QStringLiteral("SOTTOCONTO"));
    ModReg
        ->AddLookupField(QStringLiteral("AltriImporti"), db::FieldType::String, 30, Dati->Sottoconti,
                         QStringLiteral("SottocontoVoce3"), QStringLiteral("COD_SUB"),
                         QStringLiteral("SOTTOCONTO"))
        .SetDisplayLabel(QStringLiteral("Altri Importi"));
    Query1 = new db::Query(Dati->Database2, this);
    Query1->SetSQL(QStringList{QStringLiteral("select cod_cli,nominativo"), QStringLiteral("from clienti"),
                               QStringLiteral("where interno='S'"), QStringLiteral("order by nominativo")});
    // A list of the editor's own, apart from Dati->Sottoconti. The two look-ups narrowed by a
    // ledger put a filter on it, and the same filter on the shared list would also narrow the
    // other controls and the look-up columns of ModReg.
    Sottoconti =
        new db::Query(Dati->Database2, QStringLiteral("select * from sottoconti\norder by sottoconto"), this);

    // The shared lists the look-ups show.
    Dati->OpenPuntatori();
    Dati->OpenPreferiti();
    // The casts give the braces one element type, without which the loop could not deduce its list
    // from the different table and query classes.
    for (db::Dataset *list :
         {static_cast<db::Dataset *>(Dati->Mastri), static_cast<db::Dataset *>(Dati->Sottoconti),
          static_cast<db::Dataset *>(Dati->Iva), static_cast<db::Dataset *>(Dati->Pagamenti),
          static_cast<db::Dataset *>(Dati->Reparti), static_cast<db::Dataset *>(Dati->Fornitori),
          static_cast<db::Dataset *>(Dati->Divise), static_cast<db::Dataset *>(Dati->Modelli),
          static_cast<db::Dataset *>(Dati->CodMag), static_cast<db::Dataset *>(Dati->Progressivi)})
        TDati::OpenShared(list);
    Query1->Open();
    Sottoconti->Open();

    BuildUi();
    FormCreate();
    // Tab goes through the fields as they stand, not in the order they were made.
    ui::TabAsLaidOut(this);
}

TConfigura::~TConfigura() = default;

QString TConfigura::ExBoolean(bool value)
{
    return shell::ExBoolean(value);
}

// --- Layout -------------------------------------------------------------------------------------

QWidget *TConfigura::Page(const QString &title)
{
    // Titles are stored without outer spaces and looked up the same way, so a caller need not know
    // the spacing in the table. An unknown title gives null.
    return m_pages.value(title.trimmed());
}

QWidget *TConfigura::Pagina(const QString &title) const
{
    return m_pages.value(title.trimmed());
}

bool TConfigura::PaginaVisibile(const QString &title) const
{
    QWidget *page = Pagina(title);
    // The tab holds the scroll area, not the page: the page's parent is the area's viewport, and
    // the viewport's parent is the area. The index is -1 once MostraPagina has taken the tab out.
    return page != nullptr && PageControl1->indexOf(page->parentWidget()->parentWidget()) >= 0;
}

QWidget *TConfigura::Controllo(const QString &column) const
{
    // Keys are kept in capitals, so "Livelli" and "LIVELLI" find the same control. Null means the
    // field table has no such column on a known page, and callers test for it.
    return m_controls.value(column.toUpper());
}

void TConfigura::BuildUi()
{
    setWindowTitle(QStringLiteral("Configurazione Sistema "));
    // The 25 pages' tabs all in sight, down the left side.
    PageControl1 = new ui::SideTabs(this);
    // m_tabs and m_titles are filled side by side and keep the table's order for good, even for a
    // tab later taken out of the bar. MostraPagina depends on the two sharing one index.
    for (const QString &title : shell::ConfigTabTitles()) {
        auto *page = new QWidget;
        new QVBoxLayout(page);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // A click on a control that takes no focus (a navigator's buttons) would otherwise hand the
        // keyboard to the page's scroll area and out of the grid the user is typing in.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidget(page);
        PageControl1->addTab(scroll, title);
        m_tabs << scroll;
        m_pages.insert(title.trimmed(), page);
        m_titles << title;
    }
    ui::CtrlTabWalksPages(PageControl1);
    // Field pages come first: the special controls look up columns with Controllo, join groups
    // through GroupForm and connect the browse buttons that BuildFieldPages makes.
    BuildFieldPages();
    BuildSpecialControls();
    // Runs after both builders so that the hand-made spin boxes are covered as well as the fields
    // from the table. A box added later would still change its value under a passing wheel.
    for (QWidget *tab : std::as_const(m_tabs)) {
        auto *area = static_cast<QScrollArea *>(tab);
        auto *wheel = new WheelScrollsPage(area, area);
        QList<QWidget *> boxes;
        for (QComboBox *box : area->findChildren<QComboBox *>())
            boxes << box;
        for (QAbstractSpinBox *box : area->findChildren<QAbstractSpinBox *>())
            boxes << box;
        for (QWidget *box : std::as_const(boxes)) {
            box->setFocusPolicy(Qt::StrongFocus); // the wheel alone does not go into a box
            box->installEventFilter(wheel);
        }
    }
    // The stretch goes in last, because a control added after it would be pushed to the bottom of
    // the page, away from the others.
    for (QWidget *page : std::as_const(m_pages))
        static_cast<QVBoxLayout *>(page->layout())->addStretch();

    BitBtn1 = new QPushButton(QStringLiteral("&Applica"), this);
    BitBtn2 = new QPushButton(QStringLiteral("&Ripristina"), this);
    BitBtn3 = new QPushButton(QStringLiteral("&Chiudi"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(ui::ButtonRow({BitBtn1, BitBtn2, BitBtn3}));
    connect(BitBtn1, &QPushButton::clicked, this, &TConfigura::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TConfigura::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TConfigura::BitBtn3Click);
    resize(980, 640);
}

void TConfigura::BuildFieldPages()
{
    // Maps the list names of the field table to a dataset, its code column and its text column.
    // OPERATORI is the one served by the editor's own Query1, which holds the rows of clienti
    // marked as internal; the others come from the shared lists.
    const auto listOf = [this](const QString &name) -> ListSource {
        if (name == QLatin1String("MASTRI")) return {Dati->Mastri, "COD_MAS", "DES_MAS"};
        if (name == QLatin1String("SOTTOCONTI")) return {Dati->Sottoconti, "COD_SUB", "SOTTOCONTO"};
        if (name == QLatin1String("IVA")) return {Dati->Iva, "COD_IVA", "DES_IVA"};
        if (name == QLatin1String("PAGAMENTI")) return {Dati->Pagamenti, "COD_PAG", "PAGAMENTO"};
        if (name == QLatin1String("REPARTI")) return {Dati->Reparti, "COD_REP", "DES_REP"};
        if (name == QLatin1String("FORNITORI")) return {Dati->Fornitori, "COD_CLI", "NOMINATIVO"};
        if (name == QLatin1String("DIVISE")) return {Dati->Divise, "DIV", "DESCRIZIONE"};
        if (name == QLatin1String("MODELLI")) return {Dati->Modelli, "CODICE", "DESCRIZIONE"};
        if (name == QLatin1String("CODMAG")) return {Dati->CodMag, "ID_MAG", "DES_MAG"};
        if (name == QLatin1String("PROGRESSIVI")) return {Dati->Progressivi, "TIPO", "TIPO"};
        if (name == QLatin1String("OPERATORI")) return {Query1, "COD_CLI", "NOMINATIVO"};
        return {};
    };

    QHash<QString, QFormLayout *> groups; // by tab and group
    // The import switch's caption ends "( predefiniti:": the two price lists it fills follow it on
    // its own line, each named, so that neither is taken for the other.
    QHBoxLayout *rigaImporta = nullptr;
    for (const shell::ConfigField &field : shell::ConfigFields()) {
        const QString tab = QString::fromUtf8(field.tab);
        const QString groupName = QString::fromUtf8(field.group);
        const QString column = QString::fromLatin1(field.column);
        const QString caption = QString::fromUtf8(field.caption);
        QWidget *page = Page(tab);
        // A field whose tab is unknown gets no control at all.
        if (page == nullptr) continue;
        // The tab is part of the key, so the same group name on two tabs gives two forms. Fields
        // of one group share a form even when they do not stand next to each other in the table.
        const QString key = tab + QLatin1Char('|') + groupName;
        QFormLayout *form = groups.value(key);
        if (form == nullptr) {
            form = new QFormLayout;
            // Fields without a group go straight on the page, in a form with no box around it.
            if (groupName.isEmpty())
                static_cast<QVBoxLayout *>(page->layout())->addLayout(form);
            else
                page->layout()->addWidget(ui::Group(groupName, form, page));
            groups.insert(key, form);
        }
        // The store decides which record the control edits: the settings in Puntatori or the
        // preferences in Preferiti. EditSettings keeps both in edit, so either kind takes typing.
        db::Dataset *dataset = field.store == shell::ConfigStore::Settings
                                   ? static_cast<db::Dataset *>(Dati->Puntatori)
                                   : Dati->Preferiti;
        QWidget *control = nullptr;
        switch (field.control) {
        case shell::ConfigControl::Edit:
            control = new ui::DBEdit(dataset, column, page);
            // A width of 0 sets no limit.
            if (field.digits > 0) static_cast<ui::DBEdit *>(control)->setMaxLength(field.digits);
            if (column == QLatin1String("ProceduraBackup") || column == QLatin1String("T_PAGINA") ||
                column == QLatin1String("P_PAGINA") || column == QLatin1String("NONDISPONIBILE")) {
                // The file is chosen with the button beside its field.
                auto *row = new QHBoxLayout;
                row->addWidget(control, 1);
                auto *browse = new QPushButton(QStringLiteral("&Sfoglia..."), page);
                row->addWidget(browse);
                form->addRow(caption, row);
                if (column == QLatin1String("ProceduraBackup"))
                    SfogliaBackup = browse;
                else
                    SfogliaCatalogo.insert(column, browse);
            } else if (rigaImporta != nullptr && (column == QLatin1String("LISTINOPUBBLICO") ||
                                                  column == QLatin1String("LISTINOTECNICO"))) {
                // Reached only when the IMPORTARTICOLI switch has been built, since that creates
                // the row. The table must therefore list the switch before its two price lists;
                // listed earlier, they would get ordinary rows of their own.
                const bool pubblico = column == QLatin1String("LISTINOPUBBLICO");
                auto *nome =
                    new QLabel(pubblico ? QStringLiteral("Pubblico") : QStringLiteral("Tecnico"), page);
                nome->setBuddy(control);
                control->setMaximumWidth(60);
                rigaImporta->addWidget(nome);
                rigaImporta->addWidget(control);
                // The technical list closes the bracket that the switch's caption opens, so it has
                // to come after the public one in the table.
                if (!pubblico) {
                    rigaImporta->addWidget(new QLabel(QStringLiteral(")"), page));
                    rigaImporta->addStretch();
                }
            } else {
                form->addRow(caption, control);
                // A field that stands without a caption is named, where a refusal needs it, by its
                // column's label.
                const db::Field *bound = caption.isEmpty() ? dataset->FindField(column) : nullptr;
                // A display label equal to the field name means none was set, and the raw column
                // name would help nobody.
                if (bound != nullptr && bound->DisplayLabel() != bound->FieldName())
                    control->setAccessibleName(bound->DisplayLabel());
            }
            break;
        case shell::ConfigControl::Secret: {
            // Never shows the stored value: the edit only takes a new one.
            auto *edit = new QLineEdit(page);
            edit->setEchoMode(QLineEdit::Password);
            edit->setPlaceholderText(QStringLiteral("(invariata)"));
            // editingFinished fires on Enter and again when the focus leaves. Clearing the text
            // after storing makes the second signal find nothing, and an empty field never
            // overwrites the stored value.
            connect(edit, &QLineEdit::editingFinished, this, [this, edit, column] {
                if (edit->text().isEmpty()) return;
                EditSettings();
                Dati->Puntatori->FieldByName(column).SetValue(edit->text());
                edit->clear();
            });
            control = edit;
            form->addRow(caption, control);
            break;
        }
        case shell::ConfigControl::Check:
            control = new ui::DBCheckBox(caption, dataset, column, page);
            if (column == QLatin1String("IMPORTARTICOLI")) {
                rigaImporta = new QHBoxLayout;
                rigaImporta->addWidget(control);
                form->addRow(rigaImporta);
            } else {
                form->addRow(control);
            }
            break;
        case shell::ConfigControl::Lookup: {
            auto *combo = new ui::DBLookupCombo(page);
            combo->SetField(dataset, column);
            ListSource source = listOf(QString::fromLatin1(field.list));
            // The two sub-accounts narrowed by a ledger use the editor's own list.
            if (column == QLatin1String("Sotto_Disp") || column == QLatin1String("SottocontoIvaSospensione"))
                source.dataset = Sottoconti;
            // The name of the list may be unknown, in which case the look-up stays bound to its
            // column but has no rows to offer.
            if (source.dataset != nullptr) combo->SetList(source.dataset, source.key, source.field);
            control = combo;
            form->addRow(caption, control);
            break;
        }
        case shell::ConfigControl::Choice: {
            auto *combo = new ui::DBComboBox(page);
            combo->SetField(dataset, column);
            // For a choice the table's list column holds the items themselves, parted by bars:
            // "A|B|C" gives three.
            combo->SetItems(QString::fromUtf8(field.list).split(QLatin1Char('|')));
            control = combo;
            form->addRow(caption, control);
            break;
        }
        }
        control->setObjectName(column);
        // Inserting under a column already present replaces the earlier entry, so for a column
        // shown on two pages Controllo gives the control made last.
        m_controls.insert(column.toUpper(), control);
    }

    // The sub-account look-ups narrowed by their ledger while they have the focus.
    const auto narrow = [this](const QString &lookup, const QString &ledger) {
        QWidget *control = Controllo(lookup);
        if (control == nullptr) return;
        new FocusWatch(
            control,
            [this, ledger] {
                // The ledger is read at every entry, so a ledger changed a moment ago counts at
                // once. The filter keeps its own copy of the number: with ledger 12, only rows
                // whose COD_MAS is 12 stay until the focus leaves. Both look-ups share this list,
                // so the filter must go off on leaving or the other would be narrowed by the wrong
                // ledger.
                const int codMas = Dati->Puntatori->FieldByName(ledger).AsInteger();
                Sottoconti->Filter = [codMas](db::Dataset &row) {
                    return row.FieldByName(QStringLiteral("COD_MAS")).AsInteger() == codMas;
                };
                Sottoconti->SetFiltered(true);
            },
            [this] { Sottoconti->SetFiltered(false); });
    };
    narrow(QStringLiteral("Sotto_Disp"), QStringLiteral("Conto_Default"));
    narrow(QStringLiteral("SottocontoIvaSospensione"), QStringLiteral("MastroIvaSospensione"));
}

// Adds what the field table cannot describe: grids, spin boxes, pictures, buttons and the links
// between controls. The blocks run page by page and append at the foot of their page unless they
// insert at a position. Controls bound to a dataset store by themselves; the others write through
// EditSettings and SetValue, and are filled by MostraValori.
void TConfigura::BuildSpecialControls()
{
    // Preferenze and Installazione Moduli: the profile group, twice.
    for (int copy = 0; copy < 2; ++copy) {
        QWidget *page =
            Page(copy == 0 ? QStringLiteral("Preferenze") : QStringLiteral("Installazione Moduli"));
        // Both copies edit the same Preferiti record and show the same Configurazioni rows.
        // FormCreate shows one of them, so the handlers take the copy's number where they must
        // know which name field was used.
        ProfileGroup &profile = Profili[copy];
        auto *form = new QFormLayout;
        profile.nome = new ui::DBEdit(Dati->Preferiti, QStringLiteral("Nome"), page);
        profile.mail = new ui::DBEdit(Dati->Preferiti, QStringLiteral("UserMail"), page);
        form->addRow(QStringLiteral("Nome Utente"), profile.nome);
        form->addRow(QStringLiteral("Mail Utente"), profile.mail);
        profile.grid = new ui::DBGrid(page);
        profile.grid->SetDataset(Configurazioni);
        profile.grid->SetColumns({{QStringLiteral("NOME"), QStringLiteral("Nome")}});
        profile.grid->setMaximumHeight(120);
        form->addRow(profile.grid);
        profile.salva = new QPushButton(QStringLiteral("Salva"), page);
        profile.rimuovi = new QPushButton(QStringLiteral("Rimuovi"), page);
        auto *automatic = new ui::DBCheckBox(QStringLiteral("Salva impostazioni automaticamente"),
                                             Dati->Puntatori, QStringLiteral("SALVAIMPOSTAZIONI"), page);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(profile.salva);
        buttons->addWidget(profile.rimuovi);
        buttons->addWidget(automatic);
        form->addRow(buttons);
        profile.group = ui::Group(QStringLiteral(" Configurazioni "), form, page);
        page->layout()->addWidget(profile.group);
        connect(profile.salva, &QPushButton::clicked, this, &TConfigura::SalvaClick);
        connect(profile.rimuovi, &QPushButton::clicked, this, [this, copy] { RimuoviClick(copy); });
        connect(profile.grid, &ui::DBGrid::Chosen, this, [this, copy] { GrigliaDblClick(copy); });
        // textEdited fires for typing but not for text set by the program, so a name filled in
        // from the record does not count as a request to load a profile.
        connect(profile.nome, &QLineEdit::textEdited, this, [this, copy] { m_nomeEdited[copy] = true; });
        connect(profile.nome, &QLineEdit::editingFinished, this, [this, copy] { NomeUtenteExit(copy); });
        // Only the first copy is registered, so Controllo finds the name field of "Preferenze" and
        // not the one of "Installazione Moduli".
        if (copy == 0) m_controls.insert(QStringLiteral("NOME"), profile.nome);
    }
    {
        QWidget *page = Page(QStringLiteral("Preferenze"));
        connect(SfogliaBackup, &QPushButton::clicked, this, [this] {
            const QString file = FileChosen(ui::ProgramFilter());
            if (file.isEmpty()) return;
            if (!Editing(Dati->Preferiti)) Dati->Preferiti->Edit();
            Dati->Preferiti->FieldByName(QStringLiteral("ProceduraBackup")).SetValue(file);
        });
        auto *colours = new QPushButton(QStringLiteral("C&olori"), page);
        page->layout()->addWidget(colours);
        connect(colours, &QPushButton::clicked, this, [this] {
            QColorDialog dialog(SettingColour(app::Setting(QStringLiteral("COLOREMENU"))), this);
            if (ui::ShowModal(&dialog) != ui::mrOk) return;
            EditSettings();
            Dati->Puntatori->FieldByName(QStringLiteral("COLOREMENU"))
                .SetValue(ColourNumber(dialog.selectedColor()));
            // The control is painted here because nothing else repaints it before MostraValori
            // runs again.
            PaintText(Controllo(QStringLiteral("COLOREMENU")), dialog.selectedColor());
        });
    }

    // A numbering key or a currency that models, settings or rows name is refused, as the
    // deletion map says.
    // Progressivi: the numbering keys.
    {
        QWidget *page = Page(QStringLiteral("Progressivi"));
        auto *grid = new ui::DBGrid(page);
        grid->SetDataset(Dati->Progressivi);
        grid->SetColumns({{QStringLiteral("TIPO"), QStringLiteral("Puntatore")},
                          {QStringLiteral("SERIEA"), QStringLiteral("Serie A")},
                          {QStringLiteral("SERIEB"), QStringLiteral("Serie B")},
                          {QStringLiteral("SERIEC"), QStringLiteral("Serie C")},
                          {QStringLiteral("SERIED"), QStringLiteral("Serie D")},
                          {QStringLiteral("SERIEE"), QStringLiteral("Serie E")},
                          {QStringLiteral("SERIEZ"), QStringLiteral("Serie Z")}});
        grid->SetOptions({true, true, true, false});
        NavProgressivi = new ui::DBNavigator(
            Dati->Progressivi,
            ui::NavButton::First | ui::NavButton::Prior | ui::NavButton::Next | ui::NavButton::Last |
                ui::NavButton::Insert | ui::NavButton::Delete | ui::NavButton::Post | ui::NavButton::Cancel,
            page);
        auto *tipo = new ui::DBEdit(Dati->Progressivi, QStringLiteral("TIPO"), page);
        tipo->setMaxLength(20);
        // The new row gets its key in the edit below the grid, so the focus goes there at once.
        connect(NavProgressivi, &ui::DBNavigator::Clicked, this, [tipo](ui::NavButton button) {
            if (button == ui::NavButton::Insert) tipo->setFocus();
        });
        auto *menu = new QMenu(grid);
        // The menu goes through the navigator instead of touching the dataset, so both ways of
        // adding or deleting follow the same path.
        connect(menu->addAction(QStringLiteral("Nuovo")), &QAction::triggered, this,
                [this] { NavProgressivi->BtnClick(ui::NavButton::Insert); });
        connect(menu->addAction(QStringLiteral("Elimina")), &QAction::triggered, this,
                [this] { NavProgressivi->BtnClick(ui::NavButton::Delete); });
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // A scroll area reports the position in its viewport's coordinates, which is why the
        // viewport and not the grid does the mapping.
        connect(grid, &QWidget::customContextMenuRequested, menu,
                [menu, grid](const QPoint &at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
        auto *layout = static_cast<QVBoxLayout *>(page->layout());
        // Inserted at fixed places from the top, so these three stand above whatever
        // BuildFieldPages already put on the page.
        layout->insertWidget(0, grid);
        layout->insertWidget(1, NavProgressivi);
        layout->insertWidget(2, tipo);
    }

    // Divise: the currencies and the fixed decimals.
    {
        QWidget *page = Page(QStringLiteral("Divise"));
        auto *grid = new ui::DBGrid(page);
        grid->SetDataset(Dati->Divise);
        grid->SetColumns({{QStringLiteral("DIV"), QStringLiteral("Divisa")},
                          {QStringLiteral("SIMBOLO"), QStringLiteral("S")},
                          {QStringLiteral("DESCRIZIONE"), QString()},
                          {QStringLiteral("CAMBIO"), QStringLiteral("Cambio")},
                          {QStringLiteral("DECIMALI"), QStringLiteral(",00")}});
        grid->SetOptions({true, true, true, false});
        auto *navigator = new ui::DBNavigator(
            Dati->Divise,
            ui::NavButton::First | ui::NavButton::Prior | ui::NavButton::Next | ui::NavButton::Last |
                ui::NavButton::Insert | ui::NavButton::Delete | ui::NavButton::Post | ui::NavButton::Cancel,
            page);
        SpinDecimali = new QSpinBox(page);
        // A stored value outside the range is shown at the nearest end, 12 as 9. While
        // MostraValori fills the box that change is not written back, because m_shown is off.
        SpinDecimali->setRange(0, 9);
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("Numero cifre decimali fisse"), SpinDecimali);
        page->layout()->addWidget(grid);
        page->layout()->addWidget(navigator);
        static_cast<QVBoxLayout *>(page->layout())->addLayout(form);
    }

    // Articoli: the decimals of unit prices.
    {
        QWidget *page = Page(QStringLiteral("Articoli"));
        SpinDecimaliPrezzo = new QSpinBox(page);
        SpinDecimaliPrezzo->setRange(0, 9);
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("Numero cifre decimali prezzo unitario"), SpinDecimaliPrezzo);
        static_cast<QVBoxLayout *>(page->layout())->addLayout(form);
    }

    // Impostazione Pagina: logo, header and footer items, heading font.
    {
        QWidget *page = Page(QStringLiteral("Impostazione Pagina"));
        Immagine = new QLabel(page);
        Immagine->setMinimumSize(200, 120);
        Immagine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto *browse = new QPushButton(QStringLiteral("&Sfoglia..."), page);
        auto *colours = new QPushButton(QStringLiteral("C&olori"), page);
        SpinLarghezza = new QSpinBox(page);
        SpinAltezza = new QSpinBox(page);
        SpinLarghezza->setRange(10, 1000);
        SpinAltezza->setRange(10, 1000);
        auto *logo = new QFormLayout;
        logo->addRow(Immagine);
        logo->addRow(browse, colours);
        logo->addRow(QStringLiteral("Larghezza"), SpinLarghezza);
        logo->addRow(QStringLiteral("Altezza"), SpinAltezza);
        page->layout()->addWidget(ui::Group(QString(), logo, page));

        PagineTestata = new QTabWidget(page);
        Intestazione = new QListWidget;
        PieDiPagina = new QListWidget;
        auto *temp = new QListWidget;
        PagineTestata->addTab(Intestazione, QStringLiteral("Intestazione"));
        PagineTestata->addTab(PieDiPagina, QString::fromUtf8("Piè di Pagina"));
        PagineTestata->addTab(temp, QStringLiteral("Temp"));
        // With the third list out of reach the user can stand on tab 0 or 1. FrecciaClick counts
        // on this and takes index 1 for the footer, and another index for the heading.
        PagineTestata->setTabVisible(2, false);
        Disponibili = new QListWidget(page);
        auto *arrows = new QVBoxLayout;
        const QStringList arrowTexts = {QStringLiteral("<"), QStringLiteral(">"), QString::fromUtf8("↑"),
                                        QString::fromUtf8("↓")};
        // The loop number is the code FrecciaClick switches on: 0 for "<", 1 for ">", 2 for up and
        // 3 for down. Changing the order of the texts means changing the cases there.
        for (int i = 0; i < 4; ++i) {
            Frecce[i] = new QToolButton(page);
            Frecce[i]->setText(arrowTexts.at(i));
            arrows->addWidget(Frecce[i]);
            connect(Frecce[i], &QToolButton::clicked, this, [this, i] { FrecciaClick(i); });
        }
        auto *lists = new QHBoxLayout;
        lists->addWidget(PagineTestata);
        lists->addLayout(arrows);
        lists->addWidget(Disponibili);
        static_cast<QVBoxLayout *>(page->layout())->addLayout(lists);

        AnteprimaTesto = new QLabel(page);
        auto *font = new QPushButton(QStringLiteral("Ca&rattere"), page);
        auto *heading = new QHBoxLayout;
        heading->addWidget(AnteprimaTesto, 1);
        heading->addWidget(font);
        GroupForm(page, QStringLiteral(" Formato Carattere Dati Fiscali Documento  "))->addRow(heading);

        connect(browse, &QPushButton::clicked, this, [this] {
            const QString file = FileChosen(PictureFilter);
            if (file.isEmpty()) return;
            EditSettings();
            Dati->Puntatori->FieldByName(QStringLiteral("Logo")).SetValue(file);
            // Comes after the path is set, since AnteprimaLogo reads it from the settings and
            // takes no argument.
            AnteprimaLogo();
        });
        connect(colours, &QPushButton::clicked, this, [this] {
            QColorDialog dialog(SettingColour(app::Setting(QStringLiteral("COLORELOGO"))), this);
            if (ui::ShowModal(&dialog) != ui::mrOk) return;
            EditSettings();
            Dati->Puntatori->FieldByName(QStringLiteral("COLORELOGO"))
                .SetValue(ColourNumber(dialog.selectedColor()));
            PaintText(Controllo(QStringLiteral("COLORELOGO")), dialog.selectedColor());
        });
        connect(font, &QPushButton::clicked, this, [this] {
            QFontDialog dialog(AnteprimaTesto->font(), this);
            if (ui::ShowModal(&dialog) != ui::mrOk) return;
            const QFont chosen = dialog.selectedFont();
            EditSettings();
            db::Table &p = *Dati->Puntatori;
            p.FieldByName(QStringLiteral("Carattere")).SetValue(chosen.family());
            p.FieldByName(QStringLiteral("Dimensione")).SetValue(chosen.pointSize());
            // Two digits, bold first and italic second: bold alone is "10", italic alone "01",
            // both "11" and plain "00". MostraValori reads the same four forms back.
            const QString stile = QString(chosen.bold() ? QLatin1Char('1') : QLatin1Char('0')) +
                                  QString(chosen.italic() ? QLatin1Char('1') : QLatin1Char('0'));
            p.FieldByName(QStringLiteral("Stile")).SetValue(stile);
            AnteprimaTesto->setFont(chosen);
        });
        // The preview follows the user's click on the switch. Values loaded into the box do not
        // emit clicked, and MostraValori draws the preview itself for those.
        if (auto *anteprima = qobject_cast<QCheckBox *>(Controllo(QStringLiteral("Anteprima"))))
            connect(anteprima, &QCheckBox::clicked, this, &TConfigura::AnteprimaLogo);
    }

    // Predisposizioni: the registration templates.
    {
        QWidget *page = Page(QStringLiteral("Predisposizioni"));
        auto *grid = new ui::DBGrid(page);
        grid->SetDataset(ModReg);
        // The last three columns are the look-up fields the constructor added to ModReg, so their
        // names must match those. The first three offer fixed choices, given here with the column.
        grid->SetColumns(
            {{QStringLiteral("FONTE"),
              QStringLiteral("Fonte"),
              {QStringLiteral("Clienti"), QStringLiteral("Fornitori")}},
             {QStringLiteral("DOCUMENTO"),
              QStringLiteral("Documento"),
              {QStringLiteral("Buono di Consegna"), QStringLiteral("Documento di Trasporto"),
               QStringLiteral("Fattura"), QStringLiteral("Fattura Promozionale"),
               QStringLiteral("Nota di Addebito"), QStringLiteral("Nota di Credito"),
               QStringLiteral("Premio Fine Anno"), QStringLiteral("Corrispettivi")}},
             {QStringLiteral("SEGNO"), QStringLiteral("S"), {QStringLiteral("A"), QStringLiteral("D")}},
             {QStringLiteral("Imponibile"), QStringLiteral("Imponibile")},
             {QStringLiteral("Iva"), QStringLiteral("Iva")},
             {QStringLiteral("AltriImporti"), QStringLiteral("Altri Importi")}});
        grid->SetOptions({true, true, true, false});
        auto *box = new QVBoxLayout;
        box->addWidget(grid);
        page->layout()->addWidget(ui::Group(QStringLiteral(" Registrazione Documenti  "), box, page));
    }

    // Installazione Moduli: the caption-less button that opens "Abilitazioni".
    {
        QWidget *page = Page(QStringLiteral("Installazione Moduli"));
        SpeedButton1 = new QPushButton(page);
        SpeedButton1->setFlat(true);
        SpeedButton1->setFixedSize(24, 24);
        page->layout()->addWidget(SpeedButton1);
        // FormCreate decides whether the button is shown at all; the handler puts the
        // "Abilitazioni" tab back in the bar.
        connect(SpeedButton1, &QPushButton::clicked, this, &TConfigura::SpeedButton1Click);
    }

    // Ordini e Impegnativi: the recycle bin of internal notices.
    {
        QWidget *page = Page(QStringLiteral("Ordini e Impegnativi"));
        SvuotaCestino = new QPushButton(QStringLiteral("&Svuota Cestino"), page);
        page->layout()->addWidget(SvuotaCestino);
        connect(SvuotaCestino, &QPushButton::clicked, this, &TConfigura::SvuotaCestinoClick);
    }

    // Gestione Distinte: the tolerance value.
    {
        QWidget *page = Page(QStringLiteral("Gestione Distinte"));
        Valore = new QLineEdit(page);
        // Sets the limits that StoreNumber later reads back from the field. StoreNumber
        // dereferences them, so a field without this call must not be handed to it.
        ui::NumberField(Valore, NumberLimits::Decimal());
        GroupForm(page, QStringLiteral("Impostazioni di tolleranza per segnalazioni variazioni"))
            ->addRow(QStringLiteral("Valore"), Valore);
        connect(Valore, &QLineEdit::editingFinished, this, [this] {
            StoreNumber(Valore, QStringLiteral("ValoreTolleranza"), QStringLiteral("##0.00"));
        });
    }

    // File Supporto: obsolete supplier articles.
    {
        QWidget *page = Page(QStringLiteral("File Supporto"));
        Elimina = new QPushButton(QStringLiteral("&Elimina"), page);
        Gauge1 = new QProgressBar(page);
        Fornitore = new QLabel(page);
        // The gauge and the supplier's name appear for the length of EliminaClick only.
        Gauge1->hide();
        Fornitore->hide();
        page->layout()->addWidget(Elimina);
        page->layout()->addWidget(Fornitore);
        page->layout()->addWidget(Gauge1);
        connect(Elimina, &QPushButton::clicked, this, &TConfigura::EliminaClick);
    }

    // Abilitazioni: the selected profile's password and permission flags.
    {
        QWidget *page = Page(QStringLiteral("Abilitazioni"));
        auto *form = new QFormLayout;
        form->addRow(new ui::DBCheckBox(QStringLiteral("Richiedi password per attivare questo livello"),
                                        Configurazioni, QStringLiteral("LOGIN"), page));
        NuovaPassword = new QLineEdit(page);
        NuovaPassword->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral("Nuova Password"), NuovaPassword);
        connect(NuovaPassword, &QLineEdit::editingFinished, this, [this] {
            // An empty field means the password stays as it is, and with no profile there is no
            // row to set it on.
            if (NuovaPassword->text().isEmpty() || Configurazioni->IsEmpty()) return;
            try {
                if (!Editing(Configurazioni)) Configurazioni->Edit();
                shell::ImpostaNuovaPassword(*Configurazioni, NuovaPassword->text());
            } catch (const std::exception &error) {
                ui::ShowError(error);
            }
            // Cleared after a failure too, so leaving the field again does not try the same text a
            // second time.
            NuovaPassword->clear();
        });
        const QList<std::pair<const char *, const char *>> flags = {
            {"BLOCCOANAGRAFICAARTICOLI", "Impedisci modifiche anagrafica articoli"},
            {"BLOCCOMODELLI", "Impedisci modifiche ai modelli documento"},
            {"VISUALIZZAMODELLI", "Visualizza solamente i modelli documento abilitati"},
            {"BLOCCOCHIUSURA", "Impedisci modifiche ai documenti antecedenti ultima chiusura cassa"},
            {"BLOCCOLISTINIARTICOLI", "Impedisci modifiche listini articoli"},
            {"BLOCCADISTINTA", "Limita funzionalità distinta documenti"},
            {"BLOCCOTX", "Impedisci modifiche ai documenti già trasmessi ai punti vendita/affiliati"},
            {"BLOCCOMAG",
             "Impedisci utilizzo menù e informazioni relative alla gestione del magazzino (attivato "
             "diventa profilo di default)"}};
        for (const auto &[column, caption] : flags)
            form->addRow(
                new ui::DBCheckBox(QString::fromUtf8(caption), Configurazioni, QLatin1String(column), page));
        page->layout()->addWidget(ui::Group(QStringLiteral("Impostazioni"), form, page));
        // EditSettings does not cover the profiles, so their current row is put in edit when the
        // user comes to this tab. The page sits two levels below the tab's widget, hence the
        // double parent. An empty table has no row to edit and is left alone.
        connect(PageControl1, &QTabWidget::currentChanged, this, [this, page] {
            if (PageControl1->currentWidget() == page->parentWidget()->parentWidget() &&
                !Configurazioni->IsEmpty() && !Editing(Configurazioni))
                Configurazioni->Edit();
        });
    }

    // Agenti e Rappresentanti: the loading coefficient of financings.
    {
        QWidget *page = Page(QStringLiteral("Agenti e Rappresentanti"));
        Coefficente = new QLineEdit(page);
        ui::NumberField(Coefficente, NumberLimits::Decimal());
        GroupForm(page, QStringLiteral("Finanziamenti"))
            ->addRow(QStringLiteral("Coefficente caricamento su importo fatturato"), Coefficente);
        // Like the tolerance value, this field is not bound to the record: its text is stored when
        // editing ends, here with four decimals.
        connect(Coefficente, &QLineEdit::editingFinished, this, [this] {
            StoreNumber(Coefficente, QStringLiteral("Coefficente"), QStringLiteral("##0.0000"));
        });
    }

    // Catalogo Prodotti: the three pictures.
    {
        for (const char *column : {"T_PAGINA", "P_PAGINA", "NONDISPONIBILE"}) {
            QPushButton *browse = SfogliaCatalogo.value(QLatin1String(column));
            if (browse == nullptr) continue;
            // The lambda outlives the loop and takes its own copy of the column name.
            const QString name = QLatin1String(column);
            connect(browse, &QPushButton::clicked, this, [this, name] {
                const QString file = FileChosen(PictureFilter);
                if (file.isEmpty()) return;
                EditSettings();
                Dati->Puntatori->FieldByName(name).SetValue(file);
            });
        }
    }

    // The switches that enable other controls.
    if (auto *multi = qobject_cast<QCheckBox *>(Controllo(QStringLiteral("Multilivello"))))
        connect(multi, &QCheckBox::clicked, this, &TConfigura::MultilivelloClick);
    // These switches use toggled, which also follows a value loaded from the record, because their
    // handlers just enable other controls. "Multilivello" uses clicked instead: its handler writes
    // a setting, and that should happen on the user's action alone.
    if (auto *crea = qobject_cast<QCheckBox *>(Controllo(QStringLiteral("CREACODICE"))))
        connect(crea, &QCheckBox::toggled, this, [this](bool on) {
            for (const char *column : {"CIFRECODICE", "PREFISSOCODICE"})
                if (QWidget *edit = Controllo(QLatin1String(column))) edit->setEnabled(on);
        });
    if (auto *conserva = qobject_cast<QCheckBox *>(Controllo(QStringLiteral("CONSERVADISTINTE"))))
        connect(conserva, &QCheckBox::toggled, this, [this](bool on) {
            if (QWidget *conferma = Controllo(QStringLiteral("CONFERMADISTINTE"))) conferma->setEnabled(on);
        });
    if (auto *remota = qobject_cast<QCheckBox *>(Controllo(QStringLiteral("MODEMGESTIONEREMOTA"))))
        connect(remota, &QCheckBox::toggled, this, [this](bool on) {
            // Reversed against the switches above: remote management on disables the two fields.
            for (const char *column : {"MODEMDOWNLOAD", "MODEMUPLOAD"})
                if (QWidget *edit = Controllo(QLatin1String(column))) edit->setEnabled(!on);
        });

    // Connects a spin box that is not bound to a dataset to its settings column. Until m_shown is
    // set, changes come from MostraValori and are ignored; otherwise filling the boxes would count
    // as editing and could store a value cut to the box's range.
    const auto storeSpin = [this](QSpinBox *spin, const char *column) {
        connect(spin, &QSpinBox::valueChanged, this, [this, column](int value) {
            if (!m_shown) return;
            EditSettings();
            Dati->Puntatori->FieldByName(QLatin1String(column)).SetValue(value);
        });
    };
    storeSpin(SpinLarghezza, "LogoLarghezza");
    storeSpin(SpinAltezza, "LogoAltezza");
    storeSpin(SpinDecimali, "Decimali");
    storeSpin(SpinDecimaliPrezzo, "DecimaliPrezzo");
}

// --- Creation and show ----------------------------------------------------------------------

void TConfigura::FormCreate()
{
    PageControl1->setCurrentIndex(0);

    Configurazioni->Open();
    const QString nome = Dati->Preferiti->FieldByName(QStringLiteral("Nome")).AsString();
    // Puts the profiles on the one named in the preferences. The password test just below reads
    // the current row, so it has to follow this step.
    if (!nome.isEmpty()) Configurazioni->Locate(QStringLiteral("NOME"), nome);
    const bool hasPassword = !Configurazioni->IsEmpty() &&
                             !Configurazioni->FieldByName(QStringLiteral("PSWRD")).AsString().isEmpty();

    shell::ConfigTabInputs inputs;
    inputs.settingYes = [](const QString &column) { return app::SettingYes(column); };
    inputs.profileHasPassword = hasPassword;
    // The loop goes over the full list of titles, not over the tabs in the bar, whose indexes
    // shift as tabs are removed.
    for (int i = 0; i < m_titles.size(); ++i)
        MostraPagina(i, shell::ConfigTabVisible(m_titles.at(i), inputs));
    // Must follow the loop, as the answer depends on whether the "Abilitazioni" tab is now in the
    // bar.
    SpeedButton1->setVisible(shell::AbilitazioniButtonAllowed(PaginaVisibile(QStringLiteral("Abilitazioni")),
                                                              shell::AnyProfileHasPassword(*Configurazioni)));

    const bool bloccoMag = app::CurrentSession().flags.bloccoMag;
    // The two conditions are opposite, so exactly one copy of the profile group is left to show.
    Profili[0].group->setVisible(!bloccoMag);
    Profili[1].group->setVisible(bloccoMag);

    Dati->Display(Dati->Divise->FieldByName(QStringLiteral("CAMBIO")));
    // The first states are set by hand: a box that starts unchecked and stays so emits no toggled
    // signal, and its dependent fields would stay enabled.
    if (QWidget *livelli = Controllo(QStringLiteral("Livelli")))
        livelli->setEnabled(app::SettingYes(QStringLiteral("Multilivello")));
    for (const char *column : {"CIFRECODICE", "PREFISSOCODICE"})
        if (QWidget *edit = Controllo(QLatin1String(column)))
            edit->setEnabled(app::SettingYes(QStringLiteral("CREACODICE")));
    if (QWidget *conferma = Controllo(QStringLiteral("CONFERMADISTINTE")))
        conferma->setEnabled(app::SettingYes(QStringLiteral("CONSERVADISTINTE")));

    ModReg->Open();
    Dati->Progressivi->Close();
    Dati->Progressivi->Open();
    TDati::RefreshQuery(Dati->Mastri);
    TDati::RefreshQuery(Dati->Sottoconti);
    TDati::RefreshQuery(Dati->Modelli);
    // Begins after the lists have been read again and before a record is put in edit. BitBtn1Click
    // ends the session with Conferma, BitBtn2Click with Scarta.
    masterdata::EditingSession(*Dati->Database2).Begin();
    EditSettings();
}

// The bound controls take typing only while their record is in edit.
void TConfigura::EditSettings()
{
    if (!Editing(Dati->Puntatori)) Dati->Puntatori->Edit();
    if (!Editing(Dati->Preferiti)) {
        // An empty preferences table gets its first row here. The new row counts as editing, so
        // calling this again does not append a second one.
        if (Dati->Preferiti->IsEmpty())
            Dati->Preferiti->Append();
        else
            Dati->Preferiti->Edit();
    }
}

void TConfigura::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown again, for instance after being minimised. Without this test the
    // second show would refill the unbound controls over what the user has typed.
    if (m_shown) return;
    MostraValori();
    PageControl1->setCurrentIndex(0);
    ui::FocusFirstField(PageControl1);
    // Set last, because from here on the spin boxes store their changes.
    m_shown = true;
}

// Fills the controls that are not bound to a dataset, and the colours, fonts and previews that
// follow from settings. It runs on the first show and again after a restore, so it has to set
// every such control afresh and leave no earlier state behind.
void TConfigura::MostraValori()
{
    // The caller's state is put back at the end: false on the first show, true when BitBtn2Click
    // restores an open dialog.
    const bool shown = m_shown;
    m_shown = false; // the spin boxes take their values without storing them
    if (!Query1->Active()) Query1->Open();
    SpinLarghezza->setValue(app::SettingInteger(QStringLiteral("LogoLarghezza")));
    SpinAltezza->setValue(app::SettingInteger(QStringLiteral("LogoAltezza")));
    SpinDecimali->setValue(app::SettingInteger(QStringLiteral("Decimali")));
    SpinDecimaliPrezzo->setValue(app::SettingInteger(QStringLiteral("DecimaliPrezzo")));

    // Set directly because the switch's toggled signal fires on a change only, and the loaded
    // value may equal the one shown before.
    const bool remota = app::SettingYes(QStringLiteral("MODEMGESTIONEREMOTA"));
    for (const char *column : {"MODEMDOWNLOAD", "MODEMUPLOAD"})
        if (QWidget *edit = Controllo(QLatin1String(column))) edit->setEnabled(!remota);

    QFont font(app::Setting(QStringLiteral("Carattere")));
    // A size of 0 or below leaves the font at its default size; Qt does not accept such a point
    // size.
    if (app::SettingInteger(QStringLiteral("Dimensione")) > 0)
        font.setPointSize(app::SettingInteger(QStringLiteral("Dimensione")));
    const QString stile = app::Setting(QStringLiteral("Stile"));
    font.setBold(stile == QLatin1String("10") || stile == QLatin1String("11"));
    font.setItalic(stile == QLatin1String("01") || stile == QLatin1String("11"));
    AnteprimaTesto->setFont(font);
    AnteprimaTesto->setText(app::Setting(QStringLiteral("USER_LOGO")));
    PaintText(AnteprimaTesto, SettingColour(app::Setting(QStringLiteral("Colore"))));
    PaintText(Controllo(QStringLiteral("COLORELOGO")),
              SettingColour(app::Setting(QStringLiteral("COLORELOGO"))));
    PaintText(Controllo(QStringLiteral("COLOREMENU")),
              SettingColour(app::Setting(QStringLiteral("COLOREMENU"))));

    Valore->setText(FormatFloat(QStringLiteral("##0.00"),
                                Dati->Puntatori->FieldByName(QStringLiteral("ValoreTolleranza")).AsFloat()));
    Coefficente->setText(FormatFloat(QStringLiteral("##0.0000"),
                                     Dati->Puntatori->FieldByName(QStringLiteral("Coefficente")).AsFloat()));

    // The pair "\r\n" stands first so that it counts as one break. Empty lines are dropped, so
    // "A\r\n\r\nB" gives two items.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const auto lines = [](const QString &column) {
        return app::Setting(column).split(lineBreak, Qt::SkipEmptyParts);
    };
    QStringList testata = lines(QStringLiteral("Testata"));
    QStringList coda = lines(QStringLiteral("Coda"));
    QStringList disponibili = lines(QStringLiteral("Disponibili"));
    // The default items are offered when all three lists are empty. An empty list of available
    // items alone is a valid state: the user may have moved everything into the heading and the
    // footer.
    if (testata.isEmpty() && coda.isEmpty() && disponibili.isEmpty()) disponibili = shell::DefaultPageItems();
    Intestazione->clear();
    Intestazione->addItems(testata);
    PieDiPagina->clear();
    PieDiPagina->addItems(coda);
    Disponibili->clear();
    Disponibili->addItems(disponibili);
    AnteprimaLogo();
    m_shown = shown;
}

// --- Handlers ---------------------------------------------------------------------------------

void TConfigura::BitBtn1Click()
{
    // Pressed from a field whose number is refused, nothing is applied.
    if (!ui::FocusedFieldAccepts(this)) return;
    try {
        db::Table &puntatori = *Dati->Puntatori;
        // Applied with its shortcut, the focus still in a number typed: that number is stored
        // too, as leaving the field would have stored it.
        for (const auto &[edit, column, mask] :
             {std::tuple{Valore, QStringLiteral("ValoreTolleranza"), QStringLiteral("##0.00")},
              std::tuple{Coefficente, QStringLiteral("Coefficente"), QStringLiteral("##0.0000")}})
            if (edit->isModified()) StoreNumber(edit, column, mask);
        // Every field typed is written before anything is posted: a value refused (named by its
        // message) applies nothing.
        for (db::Dataset *dataset :
             {static_cast<db::Dataset *>(&puntatori), static_cast<db::Dataset *>(Dati->Divise),
              static_cast<db::Dataset *>(Dati->Progressivi), static_cast<db::Dataset *>(Dati->Preferiti),
              static_cast<db::Dataset *>(Configurazioni), static_cast<db::Dataset *>(ModReg)})
            if (!ui::UpdateRecord(*dataset)) return;
        // The three item lists are not bound to the record, so their text is set here and the
        // record must be in edit for it.
        if (!Editing(&puntatori)) puntatori.Edit();
        // Joined with the line break that MostraValori splits on, one item to a line: two items
        // "A" and "B" are stored as "A\r\nB".
        const auto items = [](QListWidget *list) {
            QStringList texts;
            for (int i = 0; i < list->count(); ++i)
                texts << list->item(i)->text();
            return texts.join(QStringLiteral("\r\n"));
        };
        puntatori.FieldByName(QStringLiteral("Testata")).SetValue(items(Intestazione));
        puntatori.FieldByName(QStringLiteral("Coda")).SetValue(items(PieDiPagina));
        puntatori.FieldByName(QStringLiteral("Disponibili")).SetValue(items(Disponibili));
        puntatori.Post();

        // Built after the settings are posted, from the new numbers of decimals, so the session's
        // formats match what was applied.
        app::CurrentSession().formats =
            app::BuildDisplayFormats(app::SettingInteger(QStringLiteral("Decimali")),
                                     app::SettingInteger(QStringLiteral("DecimaliPrezzo")));

        for (db::Dataset *dataset :
             {static_cast<db::Dataset *>(Dati->Divise), static_cast<db::Dataset *>(Dati->Progressivi),
              static_cast<db::Dataset *>(Dati->Preferiti), static_cast<db::Dataset *>(Configurazioni),
              static_cast<db::Dataset *>(ModReg)})
            PostIfEditing(dataset);
        // Follows the last Post, so one that fails leaves the session unconfirmed and
        // "&Ripristina" can still discard it.
        masterdata::EditingSession(*Dati->Database2).Conferma();
        if (Main != nullptr) Main->CreaButtonMenu();
        Dati->Progressivi->Close();
        Dati->Progressivi->Open();
        // Runs after the preferences are posted, so the profile receives the values just applied;
        // the flags it returns become the session's.
        if (app::SettingYes(QStringLiteral("SALVAIMPOSTAZIONI")))
            app::CurrentSession().flags = shell::SalvaProfilo(*Dati->Preferiti, *Configurazioni);
        // Marks the dialog as finished, so a reject arriving afterwards does not go through
        // discarding again.
        m_closing = true;
        accept();
    } catch (const db::Abort &) {
    } catch (const std::exception &error) {
        // Abort is caught separately above and ends the attempt without a message; other failures
        // are shown. In both cases the dialog stays open.
        ui::ShowError(error);
    }
}

// Serves both "&Ripristina" and closing. It drops the records' pending edits, discards the session
// and reads the datasets again; only a restore then refills the controls and starts a new session.
void TConfigura::BitBtn2Click()
{
    try {
        // Pending edits go first: a record still in edit would otherwise keep its typed values
        // across the discard and the refresh.
        for (db::Dataset *dataset :
             {static_cast<db::Dataset *>(Dati->Preferiti), static_cast<db::Dataset *>(Dati->Puntatori),
              static_cast<db::Dataset *>(Dati->Progressivi), static_cast<db::Dataset *>(Dati->Divise),
              static_cast<db::Dataset *>(Configurazioni), static_cast<db::Dataset *>(ModReg)})
            CancelIfEditing(dataset);
        masterdata::EditingSession sessione(*Dati->Database2);
        sessione.Scarta();
        // The datasets still hold rows read during the discarded session, so the open ones are
        // read again.
        for (db::Dataset *dataset :
             {static_cast<db::Dataset *>(Dati->Preferiti), static_cast<db::Dataset *>(Dati->Puntatori),
              static_cast<db::Dataset *>(Dati->Progressivi), static_cast<db::Dataset *>(Dati->Divise),
              static_cast<db::Dataset *>(Configurazioni), static_cast<db::Dataset *>(ModReg)})
            if (dataset->Active()) dataset->Refresh();
        // When closing, a new session and new edits would be left open behind a dialog that is
        // going away.
        if (!m_closing) {
            MostraValori();
            sessione.Begin();
            EditSettings();
        }
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void TConfigura::BitBtn3Click()
{
    // Must be set before the call below, which reads it to decide whether to begin a new session.
    m_closing = true;
    BitBtn2Click();
    // Names the base class to skip the override, which is meant for the other ways out.
    QDialog::reject();
}

// Esc and the window's close button arrive here through QDialog, not through "&Chiudi". They are
// sent the same way as the button, so the session is discarded and not left open; once closing is
// under way the plain reject is enough.
void TConfigura::reject()
{
    if (m_closing) {
        QDialog::reject();
        return;
    }
    BitBtn3Click();
}

// Stores a number typed in an unbound field into a settings column and shows it again through the
// mask. The field must have been set up with ui::NumberField, since its limits are dereferenced
// without a test.
void TConfigura::StoreNumber(QLineEdit *edit, const QString &column, const QString &mask)
{
    // What the number rule refused it told the user already, keeping the text in the field.
    const TypedNumber typed = ReadTypedNumber(edit->text(), *ui::NumberFieldLimits(*edit), QString());
    if (typed.Refused()) return;
    db::Field &field = Dati->Puntatori->FieldByName(column);
    try {
        EditSettings();
        // An emptied field stores null, which is kept apart from a typed 0.
        if (typed.empty)
            field.SetValue(QVariant());
        else
            field.SetAsFloat(typed.value);
    } catch (const db::Error &error) {
        ui::ShowMessage(error.Message());
    }
    // The text is taken from the record and not from what was typed, so after a refused store the
    // field shows the value still held. Setting the text also clears the modified flag, and
    // BitBtn1Click will not store the same number twice.
    edit->setText(FormatFloat(mask, field.AsFloat()));
}

void TConfigura::SalvaClick()
{
    try {
        // Brings text still in the bound controls into the record first, because SalvaProfilo
        // copies from the record and not from the screen.
        ui::UpdateRecord(*Dati->Preferiti);
        app::CurrentSession().flags = shell::SalvaProfilo(*Dati->Preferiti, *Configurazioni);
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

// The copy number is not needed: both grids stand on the same row of Configurazioni.
void TConfigura::RimuoviClick(int)
{
    if (Configurazioni->IsEmpty()) return;
    try {
        // The row may be in edit since a visit to "Abilitazioni"; that edit is dropped before the
        // row is deleted.
        CancelIfEditing(Configurazioni);
        Configurazioni->Delete();
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

// Loads the profile of that name after ProfiloDaCaricare has accepted it, asking for credentials
// through the callback when it needs them. The name loaded is the one returned, which can differ
// from the one passed in because the user may change it in the password dialog.
void TConfigura::LoadProfile(const QString &name)
{
    const auto ask = [this](const QString &proposed) -> std::optional<shell::ProfileCredentials> {
        TFPassword dialog(this);
        dialog.Edit1->setText(proposed);
        ui::ShowModal(&dialog); // it only closes: what was typed is judged
        // Outer spaces are cut from the name but count in the password.
        return shell::ProfileCredentials{dialog.Edit1->text().trimmed(), dialog.Edit2->text()};
    };
    try {
        // Changes made on "Abilitazioni" stay pending in the editor's transaction.
        Configurazioni->CheckBrowseMode();
        const std::optional<QString> accepted = shell::ProfiloDaCaricare(*Configurazioni, name, ask);
        if (!accepted) {
            // Dropping the edit puts the stored name back in place of the refused one.
            // EditSettings then reopens the record, without which the bound controls would stop
            // taking typing.
            CancelIfEditing(Dati->Preferiti);
            ui::ShowMessage(QStringLiteral("Nome utente e/o password errati."));
            EditSettings();
            return;
        }
        CaricaProfilo(*accepted);
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void TConfigura::GrigliaDblClick(int)
{
    // With no row there is no name to load.
    if (Configurazioni->IsEmpty()) return;
    LoadProfile(Configurazioni->FieldByName(QStringLiteral("NOME")).AsString());
}

void TConfigura::NomeUtenteExit(int copy)
{
    // editingFinished also fires when the user just passes through the field, and that must not
    // load a profile.
    if (!m_nomeEdited[copy]) return;
    // Reset before anything else: LoadProfile can open a dialog, which takes the focus from the
    // field and may fire the signal again.
    m_nomeEdited[copy] = false;
    const QString name = Profili[copy].nome->text().trimmed();
    // A new name keeps the workstation's values under it, for "Salva" to store as a new profile.
    if (shell::NuovoProfilo(*Configurazioni, name, app::CurrentSession().flags)) return;
    LoadProfile(name);
}

void TConfigura::CaricaProfilo(const QString &name)
{
    // The values go from the profile to the preferences, the reverse of SalvaProfilo, and the
    // flags returned take effect in the session at once.
    app::CurrentSession().flags = shell::CaricaProfilo(*Configurazioni, *Dati->Preferiti, name);
    ui::ShowMessage(QStringLiteral("Impostazioni profilo caricate correttamente."));
}

void TConfigura::MultilivelloClick(bool checked)
{
    // Switching levels off also stores a single level, so a number left from before does not stay
    // in a field the user can no longer change.
    if (!checked) {
        EditSettings();
        Dati->Puntatori->FieldByName(QStringLiteral("Livelli")).SetValue(1);
    }
    if (QWidget *livelli = Controllo(QStringLiteral("Livelli"))) livelli->setEnabled(checked);
}

void TConfigura::AnteprimaLogo()
{
    const bool show = app::SettingYes(QStringLiteral("Anteprima"));
    // The old picture goes first, so a path that no longer leads to a readable picture leaves the
    // label empty instead of showing the previous logo.
    Immagine->clear();
    Immagine->setVisible(show);
    if (!show) return;
    const QPixmap picture(app::Setting(QStringLiteral("Logo")));
    // True for an empty path, a missing file and a format Qt cannot read alike.
    if (picture.isNull()) return;
    const QSize size = shell::ScaledLogo(picture.size());
    Immagine->setFixedSize(size);
    // The aspect ratio is ignored because ScaledLogo has already fixed the size and the label was
    // given exactly that one.
    Immagine->setPixmap(picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Works on copies of the two lists as plain texts, lets the shell helpers change them, and refills
// the widgets from the result. Nothing is stored here: BitBtn1Click reads the widgets when the
// user applies.
void TConfigura::FrecciaClick(int which)
{
    QListWidget *list = PagineTestata->currentIndex() == 1 ? PieDiPagina : Intestazione;
    const auto texts = [](QListWidget *widget) {
        QStringList result;
        for (int i = 0; i < widget->count(); ++i)
            result << widget->item(i)->text();
        return result;
    };
    QStringList items = texts(list);
    QStringList available = texts(Disponibili);
    // The row is -1 when nothing is selected, and the helpers are handed that value as it is.
    int selected = list->currentRow();
    int availableSelected = Disponibili->currentRow();
    bool moved = false;
    switch (which) {
    case 0:
        moved = shell::MoveToList(available, availableSelected, items);
        // The item just added is selected, being the last: with three items before, the list now
        // has four and row 3 is chosen.
        if (moved) selected = int(items.size()) - 1;
        break;
    case 1:
        moved = shell::MoveToAvailable(items, selected, available);
        break;
    case 2:
        moved = shell::MoveUp(items, selected);
        break;
    case 3:
        moved = shell::MoveDown(items, selected);
        break;
    }
    // A move that is not possible leaves both widgets and their selections untouched.
    if (!moved) return;
    list->clear();
    list->addItems(items);
    // clear() dropped the selection, and a user pressing an arrow repeatedly needs the same item
    // to stay selected.
    list->setCurrentRow(selected);
    Disponibili->clear();
    Disponibili->addItems(available);
    Disponibili->setCurrentRow(availableSelected);
}

void TConfigura::EliminaClick()
{
    if (ui::MessageDlg(
            QStringLiteral("Sei sicuro di voler eliminare gli articoli obsoleti dal database di supporto?"),
            ui::DialogType::Warning, ui::mbYesNo) != ui::mrYes)
        return;
    ui::BusyCursor busy;
    Gauge1->setValue(0);
    Gauge1->show();
    Fornitore->show();
    try {
        // The suppliers are read again so that the clean-up starts from the current list.
        TDati::RefreshQuery(Dati->Fornitori);
        shell::CompattaSupporto(*Dati, [this](const QString &nominativo, int done, int total) {
            // The maximum is set before the value, because QProgressBar ignores a value outside
            // its range.
            Gauge1->setMaximum(total);
            // One less than the count received, so the bar does not yet include the supplier named
            // below it: at 3 of 10 it stands at 2. The line after the call fills it up.
            Gauge1->setValue(done - 1);
            Fornitore->setText(nominativo);
            // Repaints the gauge and the name during the work. Input is held back, so the dialog
            // cannot be closed or the button pressed again in the middle.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        Gauge1->setValue(Gauge1->maximum());
        // The pointer goes back to normal before the message box, which waits for the user while
        // busy is still in scope. The failure path does the same.
        busy.Restore();
        ui::ShowMessage(QStringLiteral("Procedura di compattazione completata correttamente."));
    } catch (const std::exception &error) {
        busy.Restore();
        // The cause goes to the log; the user gets a general message.
        qWarning("Catalogue clean-up failed: %s", error.what());
        ui::ShowMessage(QStringLiteral("Errore durante la compattazione dell'archivio di supporto."));
    }
    Gauge1->hide();
    Fornitore->hide();
}

// Borrows the print settings dialog as a date prompt, with one tab shown under another title.
// Nothing is deleted unless the user confirms the warning, the dialog returns a result and the
// date can be read.
void TConfigura::SvuotaCestinoClick()
{
    if (ui::MessageDlg(QStringLiteral("Sei sicuro di voler svuotare il cestino delle segnalazioni interne?"),
                       ui::DialogType::Warning, ui::mbYesNo) != ui::mrYes)
        return;
    try {
        std::unique_ptr<TFImposta> imposta = printing::MostraImpostazioni(this, [](TFImposta &dialog) {
            dialog.SetTabVisible(dialog.TabSheet1, false);
            dialog.SetTabVisible(dialog.TabSheet4, true);
            dialog.PageControl1->setCurrentWidget(dialog.TabSheet4);
            dialog.PageControl1->setTabText(dialog.PageControl1->indexOf(dialog.TabSheet4),
                                            QStringLiteral("Elimina Segnalazioni"));
            dialog.GroupBox4->hide();
            dialog.Label6->setText(QStringLiteral("Antecedenti il"));
        });
        if (!imposta) return;
        const QDate limite = ParseDate(imposta->MaskEdit5->text());
        // An empty or unreadable date ends the handler without a message and without touching the
        // notices.
        if (!limite.isValid()) return;
        ui::BusyCursor busy;
        // The limit is the first instant of the day typed: 15 March becomes 15 March at 00:00.
        shell::SvuotaCestino(*Dati, QDateTime(limite, QTime(0, 0)));
    } catch (const std::exception &error) {
        ui::ShowError(error);
    }
}

void TConfigura::SpeedButton1Click()
{
    // This list keeps the titles as the table gives them, untrimmed, so the text must match
    // exactly, unlike in Pagina.
    const int tab = int(m_titles.indexOf(QStringLiteral("Abilitazioni")));
    MostraPagina(tab, true);
    PageControl1->setCurrentWidget(m_tabs.at(tab));
}

// A tab the modules do not use is taken out of the bar rather than hidden: the bar measures its
// scroll range up to its last tab, hidden or not, and a hidden last tab left the tabs past the
// selected one out of reach with both scroll arrows disabled.
void TConfigura::MostraPagina(int tab, bool shown)
{
    QWidget *page = m_tabs.at(tab);
    const int index = PageControl1->indexOf(page);
    // Already as wanted. This also keeps a tab from being inserted twice when SpeedButton1Click
    // asks for one that is in the bar.
    if (shown == (index >= 0)) return;
    if (!shown) {
        // removeTab does not delete the widget, and m_tabs keeps it for putting back. Its controls
        // stay bound and go on taking part in applying and restoring.
        PageControl1->removeTab(index);
        return;
    }
    // The place is the number of earlier tabs now in the bar, which keeps the table's order. With
    // tab 2 taken out, tab 4 has 0, 1 and 3 before it and goes in at position 3.
    int position = 0;
    for (int i = 0; i < tab; ++i)
        if (PageControl1->indexOf(m_tabs.at(i)) >= 0) ++position;
    PageControl1->insertTab(position, page, m_titles.at(tab));
}
