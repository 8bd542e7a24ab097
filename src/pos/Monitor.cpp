/*
 * Runs the payment dialog of a till receipt, from loading the stored split to saving and booking
 * the new one. The widgets are built once in the constructor; showEvent then reads the fields the
 * caller has set, so Totale, Serieprima and Modello must be filled before the dialog is shown. It
 * chooses between the full payment panel and a short form, and for the panel loads the document
 * into m_riga. MostraCampi and LeggiCampi carry values between m_riga and the edit fields.
 * "Continua", "Annulla" and Esc pass through ControlloBilancio, and the dialog stays open while
 * that returns false.
 */
#include "pos/Monitor.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Mask.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/NumberFields.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

namespace {

// The first mask is for display, the second for the field being edited: 1234.5 is grouped by
// thousands in the first and plain digits in the second, with two decimals in both.
const QString kMascheraImporto = QStringLiteral("###,###,##0.00");
const QString kMascheraModifica = QStringLiteral("########0.00");
// Indexed by payment kind, so the order must match the constants Contanti to Sospeso and the
// columns given by ColonnaPagamento.
const char *const kDidascalie[kTipiPagamento] = {
    "Contanti", "Assegni", "Bancomat", "Carta di Credito", "Finanziamento", "Utilizzo Buoni", "Sospeso"};

// Changes only the text colour, on a copy of the label's own palette, so the other colours stay as
// they were.
void Colore(QLabel *label, const QColor &colore)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colore);
    label->setPalette(p);
}

} // namespace

TFMonitor::TFMonitor(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FMonitor"));
    BuildUi();
    m_riga = RigaPagamento{};
    // The defaults of the two boxes come from the workstation profile.
    if (Dati && Dati->Preferiti) {
        CheckAnalitico->setChecked(
            Dati->Preferiti->FieldByName(QStringLiteral("DettaglioScontrino")).AsBoolean());
        CheckTransazione->setChecked(Dati->Preferiti->FieldByName(QStringLiteral("IdScontrino")).AsBoolean());
    }
}

TFMonitor::~TFMonitor() = default;

void TFMonitor::BuildUi()
{
    setWindowTitle(QStringLiteral("Stampa Scontrino"));
    // On top, and no close box: "Continua" and "Annulla" are the only ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);

    LabelTotale = new QLabel(this);
    QFont grande = LabelTotale->font();
    grande.setPointSize(grande.pointSize() + 4);
    grande.setBold(true);
    LabelTotale->setFont(grande);
    layout->addWidget(LabelTotale);

    auto *operatore = new QHBoxLayout;
    LabelOperatore = new QLabel(QStringLiteral("Operatore"), this);
    EditOperatore = new QLineEdit(this);
    EditOperatore->setMaxLength(5);
    LabelOperatore->setBuddy(EditOperatore);
    // The filter selects the operator code when the field gets the focus other than by a click.
    EditOperatore->installEventFilter(this);
    ui::NumberField(EditOperatore, NumberLimits::SmallInt());
    operatore->addWidget(LabelOperatore);
    operatore->addWidget(EditOperatore);
    operatore->addStretch();
    layout->addLayout(operatore);

    Pannello = new QWidget(this);
    auto *griglia = new QGridLayout(Pannello);
    griglia->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kTipiPagamento; ++i) {
        Didascalie[i] = new QLabel(QString::fromUtf8(kDidascalie[i]), Pannello);
        Didascalie[i]->setCursor(Qt::PointingHandCursor);
        // QLabel has no clicked signal, so hovering and clicking on a caption are handled in
        // eventFilter.
        Didascalie[i]->installEventFilter(this);
        Colore(Didascalie[i], Qt::darkBlue);
        Importi[i] = new QLineEdit(Pannello);
        Importi[i]->setAlignment(Qt::AlignRight);
        Importi[i]->setObjectName(ColonnaPagamento(i));
        ui::NumberField(Importi[i], NumberLimits::Decimal(), Didascalie[i]->text());
        Importi[i]->installEventFilter(this);
        // A copy of the pointer for the lambda, which runs long after the loop and its index are
        // gone.
        QLineEdit *campo = Importi[i];
        connect(campo, &QLineEdit::editingFinished, this, [campo] {
            // Text that does not parse as a number is left as typed, and LeggiCampi later reads it
            // as NULL.
            const std::optional<double> valore = ParseFloat(campo->text());
            if (valore) campo->setText(FormatFloat(kMascheraImporto, *valore));
        });
        griglia->addWidget(Didascalie[i], i, 0);
        griglia->addWidget(Importi[i], i, 1);
    }
    // Over the rest of the panel the captions go back to navy.
    Pannello->installEventFilter(this);
    // Without tracking, the panel would get mouse moves only while a button is held down, and a
    // caption could keep its hover colour.
    Pannello->setMouseTracking(true);
    layout->addWidget(Pannello);

    CheckAnalitico = new QCheckBox(QStringLiteral("Tipo &Analitico"), this);
    CheckTransazione = new QCheckBox(QStringLiteral("Identificativo Transazione"), this);
    layout->addWidget(CheckAnalitico);
    layout->addWidget(CheckTransazione);
    layout->addStretch();

    AzioneAnalitico = new QAction(QStringLiteral("Tipo Analitico"), this);
    AzioneAnalitico->setShortcut(Qt::Key_F2);
    AzioneTransazione = new QAction(QStringLiteral("Identificativo Transazione"), this);
    AzioneTransazione->setShortcut(Qt::Key_F3);
    connect(AzioneAnalitico, &QAction::triggered, CheckAnalitico, &QCheckBox::toggle);
    connect(AzioneTransazione, &QAction::triggered, CheckTransazione, &QCheckBox::toggle);
    // Adding the actions to the dialog is what makes F2 and F3 work in it; the context menu policy
    // set below also lists them on a right click.
    addAction(AzioneAnalitico);
    addAction(AzioneTransazione);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    ButtonContinua = new QPushButton(QStringLiteral("Continua"), this);
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    ButtonContinua->setDefault(true);
    ButtonContinua->setAutoDefault(true);
    // An auto-default button becomes the default while it has the focus. With this off, Enter
    // still means "Continua" when "Annulla" is focused.
    ButtonAnnulla->setAutoDefault(false);
    connect(ButtonContinua, &QPushButton::clicked, this, &TFMonitor::ContinuaClick);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &TFMonitor::AnnullaClick);
    layout->addLayout(ui::ButtonRow({ButtonContinua, ButtonAnnulla}));
    setFixedWidth(360);
}

// The height depends on the form: 410 with the payment panel, 195 without it. The row is read here
// and not in the constructor, because Serieprima is known only once the caller has set it.
void TFMonitor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    LabelTotale->setText(QStringLiteral("Totale Scontrino ") +
                         FormatFloat(kMascheraImporto, Totale.ToDouble()));
    const bool operatore = app::Setting(QStringLiteral("Operatore")) == QLatin1String("S");
    LabelOperatore->setVisible(operatore);
    EditOperatore->setVisible(operatore);
    Didascalie[Sospeso]->setVisible(AbilitaSospeso);
    Importi[Sospeso]->setVisible(AbilitaSospeso);
    // Read afresh: the model may have changed since the shared list was opened.
    const QString gestione =
        Dati->Database2
            ->SelectValue(QStringLiteral("SELECT GESTIONECASSA FROM MODELLI WHERE CODICE = ?"), {Modello})
            .toString();
    // The panel appears when the model asks for it or the caller forces it with MostraPagamenti.
    m_pannello = gestione == QLatin1String("S") || MostraPagamenti;
    if (!m_pannello) {
        FormaBreve();
        if (operatore) EditOperatore->setFocus();
        return;
    }
    setFixedHeight(410);
    Pannello->show();
    m_registro = std::make_unique<RegistroPagamento>(*Dati, Serieprima);
    if (!m_registro->Leggi(m_riga)) {
        // Without a registry and with m_pannello false, ControlloBilancio stores and books
        // nothing; the receipt can still be confirmed.
        m_registro.reset();
        ui::MessageDlg(QStringLiteral("Documento ") + QString::number(Serieprima) +
                           QStringLiteral(" non trovato. I dati dello scontrino non verranno memorizzati."),
                       ui::DialogType::Warning, ui::mbOk);
        FormaBreve();
        return;
    }
    // A document with no split yet, or one adding up to zero, starts as paid wholly in cash: a
    // total of 25.00 puts 25.00 in Contanti. A stored split is shown as it is.
    if (SommaPagamenti(m_riga) == Money()) m_riga.importi[Contanti] = Totale.ToDouble();
    MostraCampi();
    if (operatore)
        EditOperatore->setFocus();
    else
        Importi[Contanti]->setFocus();
}

// Clearing m_pannello does more than hide the fields: ControlloBilancio tests it before it saves
// the split or books a payment.
void TFMonitor::FormaBreve()
{
    m_pannello = false;
    Pannello->hide();
    setFixedHeight(195);
}

// NULL is shown as an empty field, which keeps it apart from a stored zero. The operator is filled
// in even when its field is hidden, so that LeggiCampi reads the same code back and saving does
// not erase it.
void TFMonitor::MostraCampi()
{
    for (int i = 0; i < kTipiPagamento; ++i)
        Importi[i]->setText(m_riga.importi[i].isNull()
                                ? QString()
                                : FormatFloat(kMascheraImporto, m_riga.importi[i].toDouble()));
    EditOperatore->setText(m_riga.operatore.isNull() ? QString() : m_riga.operatore.toString());
}

// Empty or unreadable text becomes NULL, for the amounts and the operator alike; " 12 " is read as
// operator 12.
void TFMonitor::LeggiCampi()
{
    for (int i = 0; i < kTipiPagamento; ++i) {
        const std::optional<double> valore = ParseFloat(Importi[i]->text());
        m_riga.importi[i] = valore ? QVariant(*valore) : QVariant();
    }
    const QString operatore = EditOperatore->text().trimmed();
    bool numero = false;
    const int codice = operatore.toInt(&numero);
    m_riga.operatore = numero ? QVariant(codice) : QVariant();
}

// Puts the whole total on one kind and zero on the others: with a total of 80.00, a click on
// "Bancomat" gives 80.00 there and 0.00 elsewhere, so the split balances at once.
void TFMonitor::DidascaliaClick(int tipo)
{
    for (int i = 0; i < kTipiPagamento; ++i)
        m_riga.importi[i] = 0.0;
    m_riga.importi[tipo] = Totale.ToDouble();
    for (int i = 0; i < kTipiPagamento; ++i)
        Importi[i]->setText(FormatFloat(kMascheraImporto, m_riga.importi[i].toDouble()));
    Importi[tipo]->setFocus();
    // Needed besides the selection in eventFilter, since a field that already has the focus gets
    // no new FocusIn.
    Importi[tipo]->selectAll();
}

// Watches the amount fields, the operator field, the captions and the panel. No event is
// swallowed: each goes on to QDialog's filter, so the widgets still do their normal work.
bool TFMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // An amount is edited without thousands separators and shown with them.
    if (event->type() == QEvent::FocusIn) {
        for (QLineEdit *campo : Importi) {
            if (watched != campo) continue;
            const std::optional<double> valore = ParseFloat(campo->text());
            if (valore) campo->setText(FormatFloat(kMascheraModifica, *valore));
        }
        // Entered by the keyboard or sent back after a refusal, a field's text is selected, so
        // that the amount or code typed next replaces it; a click places the cursor as usual.
        auto *campo = qobject_cast<QLineEdit *>(watched);
        if (campo && static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason) campo->selectAll();
    }
    if (watched == Pannello && event->type() == QEvent::MouseMove) {
        // This loop uses every caption pointer, which is why BuildUi installs the panel's filter
        // only after all the captions exist.
        for (QLabel *didascalia : Didascalie)
            Colore(didascalia, Qt::darkBlue);
    }
    for (int i = 0; i < kTipiPagamento; ++i) {
        if (watched != Didascalie[i]) continue;
        if (event->type() == QEvent::Enter) Colore(Didascalie[i], QColor(0x80, 0, 0));
        if (event->type() == QEvent::Leave) Colore(Didascalie[i], Qt::darkBlue);
        if (event->type() == QEvent::MouseButtonRelease) DidascaliaClick(i);
    }
    return QDialog::eventFilter(watched, event);
}

// True lets the dialog close; false keeps it open after a message. The order matters: the split is
// saved first, then checked against the total, then the operator is checked, and the payment is
// booked last, so that nothing is booked for a split or an operator that was refused. In the short
// form only the operator check remains.
bool TFMonitor::ControlloBilancio()
{
    if (m_pannello && m_registro) {
        LeggiCampi();
        // Blank amounts are stored as 0, not NULL, and shown as such by the MostraCampi below.
        for (QVariant &importo : m_riga.importi)
            if (importo.isNull()) importo = 0.0;
        // MagRif only fills a gap; a NUM_MAG already on the document is kept.
        if (m_riga.numMag.isNull()) m_riga.numMag = app::SettingInteger(QStringLiteral("MagRif"));
        MostraCampi();
        try {
            // Every press stores the split, balanced or not: the dialog cannot close before a
            // later press stores a balanced one.
            m_registro->Memorizza(m_riga);
        } catch (const std::exception &errore) {
            ui::ShowError(errore);
            return false;
        }
        if (!Bilanciato(m_riga, Totale)) {
            ui::MessageDlg(QStringLiteral("Importi non bilanciati!"), ui::DialogType::Warning, ui::mbOk);
            Importi[Contanti]->setFocus();
            return false;
        }
    }
    // A hidden operator field is not checked, so a receipt needs no code unless the setting
    // Operatore is "S".
    if (EditOperatore->isVisible() && !OperatoreValido(EditOperatore->text())) {
        ui::MessageDlg(QStringLiteral("Codice operatore non valido!"), ui::DialogType::Warning, ui::mbOk);
        EditOperatore->setFocus();
        return false;
    }
    // What the till took is a collection of the receipt: its due dates keep only what was left on
    // credit, none when it was paid in full. A receipt left wholly on credit keeps them as they
    // are; without "Sospeso" (a deposit, or immediate terms) the registration booked the payment.
    if (m_pannello && m_registro && AbilitaSospeso &&
        Money::FromDouble(m_riga.importi[Sospeso].toDouble()) < Totale) {
        // With a total of 100.00 and 30.00 in Sospeso, 70.00 is booked. The returned false, which
        // means the receipt has no due dates, is not treated as an error, and the dialog may
        // close.
        try {
            m_registro->RegistraSospeso(m_riga, Totale, CodMastro, Segno);
        } catch (const std::exception &errore) {
            // Nothing of the booking stays; the user may try again or leave nothing on credit.
            ui::ShowError(errore);
            return false;
        }
    }
    return true;
}

void TFMonitor::ContinuaClick()
{
    if (!ControlloBilancio()) return;
    Confermato = true;
    accept();
}

// Cancelling makes the same checks and also stores the split; the caller sees the difference in
// the Rejected result and in Confermato, which is not set here.
void TFMonitor::AnnullaClick()
{
    if (!ControlloBilancio()) return;
    // done() is called and not reject(), because the override of reject() calls this method and
    // the two would recurse without end.
    done(QDialog::Rejected);
}

void TFMonitor::reject()
{
    // Esc answers as "Annulla", with its check.
    AnnullaClick();
}

} // namespace pos
