/*
 * Runs the dialog that closes a day's till: the user enters a date and has it computed, adjusts
 * the cash and cheques that stay, then confirms and prints. Computing fills the members holding
 * the day, its takings and the last closing; the later steps work from these and not from the text
 * on screen, so it has to come first. Whether the confirm button is enabled doubles as the state
 * of the dialog: enabled means figures computed but not yet booked. A day already closed is shown
 * from its stored row and can only be printed.
 */
#include "pos/ChiusuraG.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/ReportRegistry.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldEntered.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Modal.h"
#include "platform/ui/NumberFields.h"
#include "pos/RepChiusura.h"
#include "printing/Periodo.h"
#include "printing/Stampa.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

// Points to the dialog from its constructor to its destructor and is null otherwise.
TFChiusuraG *FChiusuraG = nullptr;

namespace {

const QString kMaschera = QStringLiteral("###,###,##0.00");

// Besides display, this text is used by Button4Click to compare two amounts to the cent, so
// changing the mask changes that check too.
QString Testo(Money importo)
{
    return FormatFloat(kMaschera, importo.ToDouble());
}

} // namespace

TFChiusuraG::TFChiusuraG(QWidget *owner) : QDialog(owner)
{
    FChiusuraG = this;
    BuildUi();
}

TFChiusuraG::~TFChiusuraG()
{
    // Cleared only if it still points here: a second dialog built meanwhile has taken the pointer
    // over and must keep it.
    if (FChiusuraG == this) FChiusuraG = nullptr;
}

void TFChiusuraG::BuildUi()
{
    setWindowTitle(QStringLiteral("Chiusura Giornata"));
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setReadOnly(true);
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    // The mask fixes the dd/mm/yyyy shape but not the sense: 99/99/2000 can be typed, so
    // Button4Click still checks that the date is valid.
    MaskEdit1->setInputMask(QStringLiteral("99/99/9999;_"));
    MaskEdit1->setText(FormatDate(QDate::currentDate()));
    // The filter is what lets eventFilter notice when the date field is entered.
    MaskEdit1->installEventFilter(this);
    Button4 = new QPushButton(QStringLiteral("Calcola"), this);

    auto *griglia = new QGridLayout;
    griglia->addWidget(new QLabel(QStringLiteral(" Resta Precedente "), this), 0, 1);
    griglia->addWidget(new QLabel(QStringLiteral(" Importi Giornata "), this), 0, 2);
    griglia->addWidget(new QLabel(QStringLiteral(" Resta Attuale "), this), 0, 3);
    // The order must match the array of amounts in Button4Click, which fills the labels by the
    // same index. Kind i stands in grid row i + 1, below the titles; totals follow in row 9 and
    // the withdrawal in row 10.
    const QStringList righe{QStringLiteral("Contanti"),       QStringLiteral("Assegni"),
                            QStringLiteral("Bancomat"),       QStringLiteral("Carte di Credito"),
                            QStringLiteral("Finanziamenti"),  QStringLiteral("Utilizzo Crediti"),
                            QStringLiteral("Utilizzo Buoni"), QStringLiteral("Sospesi")};
    const auto importo = [this](QGridLayout *g, int riga, int colonna) {
        auto *label = new QLabel(this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(label, riga, colonna);
        return label;
    };
    for (int i = 0; i < righe.size(); ++i) {
        griglia->addWidget(new QLabel(righe[i], this), i + 1, 0);
        // Cash and cheques alone are carried from one closing to the next, so just the first two
        // rows have a previous amount.
        if (i < 2) Precedente[size_t(i)] = importo(griglia, i + 1, 1);
        Giornata[size_t(i)] = importo(griglia, i + 1, 2);
    }
    DBEdit10 = new QLineEdit(this);
    DBEdit11 = new QLineEdit(this);
    DBEdit10->setObjectName(QStringLiteral("DBEdit10"));
    DBEdit11->setObjectName(QStringLiteral("DBEdit11"));
    // Each stands in the row of its means of payment, under " Resta Attuale ", with no label of its own.
    ui::NumberField(DBEdit10, NumberLimits::Decimal(), QStringLiteral("Resta Attuale Contanti"));
    ui::NumberField(DBEdit11, NumberLimits::Decimal(), QStringLiteral("Resta Attuale Assegni"));
    // Both fields stay disabled until Button4Click finds the day still open; ControllaResta
    // ignores a disabled field.
    for (QLineEdit *campo : {DBEdit10, DBEdit11})
        campo->setEnabled(false);
    griglia->addWidget(DBEdit10, 1, 3);
    griglia->addWidget(DBEdit11, 2, 3);
    griglia->addWidget(new QLabel(QStringLiteral("Totali Giornata"), this), 9, 0);
    TotaleGiornata = importo(griglia, 9, 2);
    Resta = importo(griglia, 9, 3);
    DBEdit12 = new QLineEdit(this);
    DBEdit12->setReadOnly(true);
    DBEdit12->setAlignment(Qt::AlignRight);
    griglia->addWidget(new QLabel(QStringLiteral("Importo prelevamento"), this), 10, 0);
    griglia->addWidget(DBEdit12, 10, 3);

    CheckBox2 = new QCheckBox(QStringLiteral("Stampa chiusura analitica"), this);
    CheckBox3 = new QCheckBox(QStringLiteral("Stampa rapporto statistico giornata"), this);
    CheckBox4 = new QCheckBox(QStringLiteral("Stampa lista documenti sbilancianti"), this);
    for (QCheckBox *box : {CheckBox2, CheckBox3, CheckBox4})
        box->setChecked(true);

    Button1 = new QPushButton(QStringLiteral("&Conferma"), this);
    Button3 = new QPushButton(QStringLiteral("&Stampa"), this);
    Button2 = new QPushButton(QStringLiteral("&Esci"), this);
    Button1->setEnabled(false);
    Button3->setEnabled(false);
    // In a QDialog push buttons are auto-default, and Enter in a field would press one of them.
    // Turning this off lets Enter just finish the field.
    for (QPushButton *b : {Button4, Button1, Button3, Button2})
        b->setAutoDefault(false);
    ui::SetCancelButton(this, Button2);
    connect(Button4, &QPushButton::clicked, this, &TFChiusuraG::Button4Click);
    connect(Button1, &QPushButton::clicked, this, &TFChiusuraG::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TFChiusuraG::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // editingFinished comes on Enter or when focus leaves, so an amount is checked once it is
    // complete and not at each key. It is not emitted by setText, so Aggiorna can rewrite these
    // fields without starting the check again.
    connect(DBEdit10, &QLineEdit::editingFinished, this, [this] { ControllaResta(true); });
    connect(DBEdit11, &QLineEdit::editingFinished, this, [this] { ControllaResta(false); });

    auto *data = new QGridLayout;
    ui::AddLabelled(data, 0, 0, QStringLiteral("Data ultima chiusura effettuata"), DBEdit1);
    ui::AddLabelled(data, 1, 0, QStringLiteral("Data chiusura richiesta"), MaskEdit1);
    data->addWidget(Button4, 1, 2);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    for (QPushButton *b : {Button1, Button3, Button2})
        pulsanti->addWidget(b);
    auto *tutto = new QVBoxLayout(this);
    tutto->addLayout(data);
    tutto->addLayout(griglia);
    for (QCheckBox *box : {CheckBox2, CheckBox3, CheckBox4})
        tutto->addWidget(box);
    tutto->addLayout(pulsanti);
}

void TFChiusuraG::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; they must not reread the last closing.
    if (event->spontaneous()) return;
    ui::Guarded([this] {
        // This read serves the display of the last date. Button4Click reads it again, so the
        // computation starts from the state at that moment.
        m_ultima = pos::LeggiUltimaChiusura(*Dati->Database2);
        DBEdit1->setText(FormatDate(m_ultima.data));
    });
    printing::EntraInData(MaskEdit1);
}

bool TFChiusuraG::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the date starts over: nothing computed can be confirmed or printed.
    if (watched == MaskEdit1 && ui::FieldEntered(event)) {
        Button1->setEnabled(false);
        Button3->setEnabled(false);
    }
    // The event is passed on and not consumed, so the field still receives its focus as usual.
    return QDialog::eventFilter(watched, event);
}

// True while there are computed figures awaiting confirmation. Since the answer comes from the
// button, Button1Click has to disable it before printing.
bool TFChiusuraG::ProForma() const
{
    return Button1->isEnabled();
}

void TFChiusuraG::Button4Click()
{
    // Rejected before any query and before any member changes, so the figures of an earlier
    // computation are left as they were.
    const QDate data = ParseDate(MaskEdit1->text());
    if (!data.isValid()) {
        ui::ShowError(db::Error(QStringLiteral("'%1' non è una data valida").arg(MaskEdit1->text())));
        printing::EntraInData(MaskEdit1);
        return;
    }
    ui::Guarded([&] {
        m_ultima = pos::LeggiUltimaChiusura(*Dati->Database2);
        DBEdit1->setText(FormatDate(m_ultima.data));
        // The date rules are applied only to a day without a CHIUSURE row. A closed day is by
        // nature not later than the last closing and would be refused, though it must remain
        // viewable and printable.
        const std::optional<pos::Chiusura> chiusa = pos::ChiusuraDel(*Dati->Database2, data);
        if (!chiusa) {
            const QString errore = pos::ControllaData(data, m_ultima.data, QDate::currentDate());
            if (!errore.isEmpty()) {
                ui::MessageDlg(errore, ui::DialogType::Warning, ui::mbOk);
                printing::EntraInData(MaskEdit1);
                return;
            }
        }
        // From here on the day is taken from m_data. Editing the date field afterwards does not
        // change which day Button1Click books.
        m_data = data;
        m_incassi = pos::IncassiGiornata(*Dati->Database2, data);
        // Same order as the row titles in BuildUi: the index ties each amount to its label.
        const std::array<Money, 8> giornata{m_incassi.contanti,      m_incassi.assegni,
                                            m_incassi.bancomat,      m_incassi.carteCredito,
                                            m_incassi.finanziamenti, m_incassi.utilizzoCrediti,
                                            m_incassi.utilizzoBuoni, m_incassi.sospeso};
        for (size_t i = 0; i < giornata.size(); ++i)
            Giornata[i]->setText(Testo(giornata[i]));
        TotaleGiornata->setText(Testo(m_incassi.Giornata()));
        // An open day can be adjusted and confirmed, a closed one cannot. Printing is allowed for
        // both.
        Button1->setEnabled(!chiusa);
        DBEdit10->setEnabled(!chiusa);
        DBEdit11->setEnabled(!chiusa);
        Button3->setEnabled(true);
        if (chiusa) {
            RestaPrecedenteContanti = chiusa->precContanti;
            RestaPrecedenteAssegni = chiusa->precAssegni;
            m_restaContanti = chiusa->restaContanti;
            m_restaAssegni = chiusa->restaAssegni;
            // Aggiorna also writes a recomputed withdrawal into DBEdit12, so the stored one must
            // be set after it. In the other order the booked figure would be covered.
            Aggiorna();
            DBEdit12->setText(Testo(chiusa->prelevamento));
            const Money ricalcolato = pos::Versa(m_incassi, chiusa->precContanti, chiusa->precAssegni,
                                                 chiusa->restaContanti, chiusa->restaAssegni);
            // Compared as formatted text, so that differences below a cent don't count: 100.001
            // and 100.004 read the same. A mismatch arises, for example, when the day's documents
            // changed after the closing; it only warns, and the stored amount stays on show.
            if (Testo(ricalcolato) != Testo(chiusa->prelevamento))
                ui::MessageDlg(
                    QStringLiteral("Dati chiusura non corretti. Contattare responsabile amministrativo."),
                    ui::DialogType::Warning, ui::mbOk);
            Button4->setFocus();
        } else {
            // For an open day the previous amounts are those the last closing left, and nothing is
            // assumed to stay: the first withdrawal shown is the largest possible.
            RestaPrecedenteContanti = m_ultima.contanti;
            RestaPrecedenteAssegni = m_ultima.assegni;
            m_restaContanti = Money();
            m_restaAssegni = Money();
            Aggiorna();
            DBEdit10->setFocus();
            DBEdit10->selectAll();
        }
    });
}

// Redraws from the members whatever depends on the amounts that stay, recomputing the withdrawal
// each time. It needs m_incassi and the previous amounts to be set already, and it overwrites what
// was typed, which ControllaResta uses to restore a refused field.
void TFChiusuraG::Aggiorna()
{
    Precedente[0]->setText(Testo(RestaPrecedenteContanti));
    Precedente[1]->setText(Testo(RestaPrecedenteAssegni));
    DBEdit10->setText(Testo(m_restaContanti));
    DBEdit11->setText(Testo(m_restaAssegni));
    Resta->setText(Testo(m_restaContanti + m_restaAssegni));
    DBEdit12->setText(Testo(pos::Versa(m_incassi, RestaPrecedenteContanti, RestaPrecedenteAssegni,
                                       m_restaContanti, m_restaAssegni)));
}

// Takes a typed amount into the members if it is acceptable. `contanti` selects cash or cheques,
// and with it the field, the member and the limit.
void TFChiusuraG::ControllaResta(bool contanti)
{
    QLineEdit *campo = contanti ? DBEdit10 : DBEdit11;
    if (!campo->isEnabled()) return;
    // What the number rule refused it told the user already, keeping the text in the field.
    const TypedNumber letto = ReadTypedNumber(campo->text(), *ui::NumberFieldLimits(*campo), QString());
    // The member keeps its last accepted value here, so the withdrawal shown is still the one for
    // that value.
    if (letto.Refused()) return;
    const Money resta = Money::FromDouble(letto.value);
    // The limit is per kind: cash is held against the cash left before plus the day's cash,
    // cheques against cheques. Cash cannot make up for missing cheques.
    const QString errore = contanti ? pos::ControllaResta(true, resta, m_ultima.contanti, m_incassi.contanti)
                                    : pos::ControllaResta(false, resta, m_ultima.assegni, m_incassi.assegni);
    if (errore.isEmpty()) {
        (contanti ? m_restaContanti : m_restaAssegni) = resta;
        // Rewrites the field in the standard format as well as updating the total that stays and
        // the withdrawal.
        Aggiorna();
        return;
    }
    ui::MessageDlg(errore, ui::DialogType::Warning, ui::mbOk);
    // Refused: the last accepted value comes back and the field keeps the focus.
    Aggiorna();
    campo->setFocus();
    campo->selectAll();
}

void TFChiusuraG::Button1Click()
{
    // Confirmation is asked because the step blocks earlier days: ControllaData refuses a date not
    // after the last closing, so a day skipped before this one can no longer be closed.
    if (ui::MessageDlg(
            QStringLiteral("Attenzione. Con la chiusura della giornata non sarà più possibile chiudere "
                           "eventuali giornate precedenti ancora aperte. Confermi dati chiusura "
                           "giornata del ") +
                FormatDate(m_data),
            ui::DialogType::Warning, ui::mbYesNo) != ui::mrYes)
        return;
    // The row is put together from the members, with the previous amounts taken from m_ultima.
    // That same object is then passed for the check against PUNTATORI, so the figures and the
    // check rest on one reading.
    pos::Chiusura chiusura;
    chiusura.data = m_data;
    chiusura.precContanti = m_ultima.contanti;
    chiusura.precAssegni = m_ultima.assegni;
    chiusura.restaContanti = m_restaContanti;
    chiusura.restaAssegni = m_restaAssegni;
    // Computed again from the amounts rather than parsed from DBEdit12, whose text is rounded to
    // cents.
    chiusura.prelevamento =
        pos::Versa(m_incassi, m_ultima.contanti, m_ultima.assegni, m_restaContanti, m_restaAssegni);
    try {
        pos::RegistraChiusura(*Dati->Database2, chiusura, m_ultima);
    } catch (const db::ItemTaken &presa) {
        // This case has its own message, naming the closing that came first. The dialog then
        // closes, as its figures start from a closing that is no longer the last.
        ui::MessageDlg(presa.Message(), ui::DialogType::Warning, ui::mbOk);
        close();
        return;
    } catch (const std::exception &) {
        ui::MessageDlg(
            QStringLiteral("Errore durante la registrazione della chiusura. Operazione annullata."),
            ui::DialogType::Warning, ui::mbOk);
        close();
        return;
    }
    // The booking writes PUNTATORI by direct SQL, so a dataset already open on it would go on
    // showing the old row. The refresh is guarded on its own: a failure here must not keep the
    // closing from being printed.
    if (Dati->Puntatori != nullptr && Dati->Puntatori->Active())
        ui::Guarded([] { Dati->Puntatori->Refresh(); });
    // Done before Stampa, because ProForma reads Button1: left enabled, it would report a booked
    // closing as pro forma.
    Button3->setEnabled(false);
    Button1->setEnabled(false);
    // The closing is booked: a failing print must not read as a closing undone.
    try {
        // db::Abort passes without a message, while other exceptions give the warning below. In
        // each case the dialog goes on to close.
        Stampa();
    } catch (const db::Abort &) {
    } catch (const std::exception &) {
        ui::MessageDlg(QStringLiteral("Errore durante la stampa della chiusura. Stampa Annullata!"),
                       ui::DialogType::Warning, ui::mbOk);
    }
    close();
}

void TFChiusuraG::Button3Click()
{
    // Button1 still enabled means computed but not booked. The user is told and the print goes
    // ahead anyway; for a closed day the warning does not appear.
    if (Button1->isEnabled())
        ui::MessageDlg(QStringLiteral("I dati di chiusura non sono stati ancora confermati. La stampa verrà "
                                      "comunque eseguita pro-forma!"),
                       ui::DialogType::Warning, ui::mbOk);
    // Here a failed print goes through the usual guarded handling and the dialog stays open, so
    // the user can still confirm or print again.
    ui::Guarded([this] { Stampa(); });
}

// Prints the closing report and then the optional ones whose boxes are ticked. An exception in one
// skips those after it and reaches the caller, which decides how to tell the user.
void TFChiusuraG::Stampa()
{
    printing::StampaReport(this, 124);
    if (CheckBox3->isChecked()) printing::StampaReport(this, 125);
    if (CheckBox4->isChecked()) printing::StampaReport(this, 138);
}

namespace pos {

void RegisterChiusuraForms()
{
    RegisterChiusuraReports();
    // Ties the menu command to this dialog. The availability test is a function that runs when it
    // is asked and not at this point: the command depends on report 124, the one Stampa prints
    // without condition.
    app::FormCommand comando = app::Opens<TFChiusuraG>();
    comando.available = [] { return app::IsRegistered(124); };
    app::CommandRegistry::Instance().Register(app::Command::ChiusuraGiornata, std::move(comando));
}

} // namespace pos
